/*
 * Ties panel widgets to stored settings: each keep first puts the stored value into the widget,
 * then connects its change signal to setValue, so restoring does not write the value back. The
 * connections end with the widget but use this object, which must therefore outlive them.
 */
#include "kept_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

void KeptSettings::keep(QCheckBox* box, const QString& key) {
    if (contains(key)) {
        box->setChecked(value(key).toBool());
    }
    QObject::connect(box, &QCheckBox::toggled, box, [this, key](bool on) { setValue(key, on); });
}

void KeptSettings::keep(QComboBox* combo, const QString& key) {
    if (const QString kept = value(key).toString(); combo->findText(kept) >= 0) {
        combo->setCurrentText(kept);
    }
    QObject::connect(combo, &QComboBox::currentTextChanged, combo,
                     [this, key](const QString& text) { setValue(key, text); });
}

void KeptSettings::keep(QSpinBox* spin, const QString& key) {
    if (contains(key)) {
        spin->setValue(value(key).toInt());
    }
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [this, key](int number) { setValue(key, number); });
}

void KeptSettings::keep(QLineEdit* entry, const QString& key) {
    // An empty text counts as nothing kept, so the entry stays as it was.
    if (const QString kept = value(key).toString(); !kept.isEmpty()) {
        entry->setText(kept);
    }
    QObject::connect(entry, &QLineEdit::textChanged, entry,
                     [this, key](const QString& text) { setValue(key, text); });
}

void KeptSettings::forget_all() {
    KeptSettings kept;
    kept.clear();
    // Writes the cleared state out at once.
    kept.sync();
}
