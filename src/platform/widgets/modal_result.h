// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace pellory {

// Results with which a modal dialog closes; callers compare with these values.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6 };

} // namespace pellory
