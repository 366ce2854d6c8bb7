#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under wine with the Qt settings it was given. Wine keeps every QT_*
# variable of the Unix side away from Windows programs (they are meant for the Unix Qt under
# wine) and hands over WINEQT_* ones without their WINE, so a test's QT_QPA_PLATFORM or
# QT_SCALE_FACTOR reaches the Windows Qt only in that form.
for assignment in $(env | sed -n 's/^\(QT_[A-Za-z0-9_]*\)=.*/\1/p'); do
    eval "export WINE$assignment=\"\$$assignment\""
done
exec wine "$@"
