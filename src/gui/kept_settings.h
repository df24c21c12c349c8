#pragma once

#include <QSettings>

// What the window keeps between starts, per user: the choices of the panel
// and the window's size and place, under "Quorvane/Pellinor" (the registry
// on Windows, ~/.config/Quorvane/Pellinor.conf on Linux).
class KeptSettings : public QSettings {
  public:
    KeptSettings() : QSettings("Quorvane", "Pellinor") {}

    // Forgets everything kept: the next window starts in its first state.
    static void forget_all() {
        KeptSettings kept;
        kept.clear();
        kept.sync();
    }
};
