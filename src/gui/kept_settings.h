#pragma once

#include <QSettings>
#include <QString>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// What the window keeps between starts, per user: the choices of the panel
// and the window's size and place, under "Quorvane/Pellinor" (the registry
// on Windows, ~/.config/Quorvane/Pellinor.conf on Linux).
class KeptSettings : public QSettings {
  public:
    KeptSettings() : QSettings("Quorvane", "Pellinor") {}

    // Shows the state kept under `key` in the widget (a kept text that is
    // not an option of a box is passed over), then keeps every change the
    // widget makes. The widget's own change signal carries the kept state,
    // so what follows its changes follows the kept state too.
    void keep(QCheckBox* box, const QString& key);
    void keep(QComboBox* combo, const QString& key);
    void keep(QSpinBox* spin, const QString& key);
    void keep(QLineEdit* entry, const QString& key);

    // Forgets everything kept: the next window starts in its first state.
    static void forget_all();
};
