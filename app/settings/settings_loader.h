#pragma once

#include "data/settings/site_settings.h"

#include <QHash>
#include <QString>

#include <utility>

namespace velkoran {

// "VELKORAN.INI" in the program folder holds every site setting, one per line, in
// Windows-1252. The suite's maintenance program writes it; this program only reads it, once,
// at start-up. Columns of a line (1-based): 1 to 48 the label, exactly as the settings table
// spells it (text, filling dots, a colon in column 48); 49 unread (a blank by convention);
// 50 to 109 the value, anything after column 109 ignored. The value loses its leading and
// trailing blanks (tabs stay) and is cut to its setting's width. A line whose first 48
// characters are no label, or that is shorter than a label, is ignored; when a label stands
// on several lines the last one wins.
//
// Without a usable file the program must not go on, since it would open the wrong database or
// none: a missing or unreadable file, or a value that should be an integer and is not. The
// reader then shows a message naming the cause and throws SettingsFileFatal; main catches it
// and ends the process with exit status 1 before any window exists. Tests catch it instead.

// The value of each label the file holds, by label.
class SettingsFileValues {
  public:
    // The value, cut to its setting's width; empty for a label the file lacks.
    QString Text(QLatin1StringView label) const { return values_.value(label); }
    bool Has(QLatin1StringView label) const { return values_.contains(label); }
    void Set(QLatin1StringView label, const QString& value) { values_.insert(label, value); }

  private:
    QHash<QString, QString> values_;
};

// Reads the file's values; the settings other programs of the suite read are held too.
SettingsFileValues ReadSettingsFile();

// The settings this program works with, from the file's values. Without the patient-revisit
// line the period is 15 days and two messages tell the user so.
SiteSettings LoadSettingsFile();

// Thrown by the reader after its message has been shown. It deliberately derives from no
// standard exception class, so handlers that report an error and carry on do not stop it.
class SettingsFileFatal {
  public:
    explicit SettingsFileFatal(QString message) : message_(std::move(message)) {}

    // The text that was shown.
    const QString& Message() const { return message_; }

  private:
    QString message_;
};

// The message that ends the program when a setting that must hold an integer does not: it
// names the setting by its label and shows the value found.
QString NotAnIntegerMessage(QLatin1StringView label, const QString& value);

// The text without leading and trailing blanks; only the blank character (32) counts, so
// tabs and other control characters stay. An all-blank text gives the empty text.
QString TrimBlanks(const QString& text);

}  // namespace velkoran
