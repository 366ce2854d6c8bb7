// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real services the program runs with: sound on Qt Multimedia (loaded with the first session or
// sound), the standard generator and entropy, the POSIX name services, the desktop's URL handler
// and the home router (its libraries loaded when it is first looked for).

#include "app/main_window.h"
#include "platform/desktop.h"
#include "platform/name_service.h"
#include "platform/sound/deferred_sound_player.h"
#include "resources/catalogue.h"
#include "router/router_finder.h"

#include <cstdint>

namespace pellory {

// The sound engine keeps its mute switch in the program's settings and plays the catalogue's waves.
inline SoundSetup programSoundSetup() {
    SoundSetup setup{SettingsPlace::ofProgram(QStringLiteral("Pellory"), QStringLiteral("Pellory")),
                     {}};
    for (int number : catalogue::kWaves)
        setup.waves.push_back({number, resources::pathOf(number)});
    return setup;
}

struct DesktopServices {
    DeferredSoundPlayer sound{DeferredSoundPlayer::programModulePaths(), programSoundSetup()};
    StdRandomSource random;
    EntropySeedSource seeds;
    SystemNameService names;
    DesktopUrlOpener urls;

    Services services(std::uint16_t port) {
        Services services;
        services.sound = &sound;
        services.mute = &sound;
        services.random = &random;
        services.seeds = &seeds;
        services.names = &names;
        services.urls = &urls;
        services.port = port;
        services.routers = std::make_shared<router::ModuleRouterFinder>(
            router::ModuleRouterFinder::programModulePaths());
        return services;
    }
};

} // namespace pellory
