#pragma once

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

// How the tests' report viewers answer their dialogs where nobody sits at the display:
// ZIVOVADUV_VIEWER_SCRIPT ("set:ctl111=a@b.c;wait:500;click:ctl1000") names the controls to
// set and click; steps naming a control the dialog lacks do nothing, so one script can answer
// several kinds of dialog. "note:FILE" appends a line to FILE telling what the dialog shows:
// its caption and the page its tabs stand on. "rows:FILE" appends the rows of the lists the
// dialog shows, a row's cells joined by "|".
namespace velkoran::testing {

inline void PlayScript(QWidget* dialog) {
    const char* script = std::getenv("ZIVOVADUV_VIEWER_SCRIPT");
    if (script == nullptr || *script == '\0') {
        return;
    }
    int delay = 300;
    for (const QString& step : QString::fromUtf8(script).split(';')) {
        const QString verb = step.section(':', 0, 0);
        const QString rest = step.section(':', 1);
        if (verb == "wait") {
            delay += rest.toInt();
            continue;
        }
        QTimer::singleShot(delay, dialog, [dialog, verb, rest] {
            if (verb == "set") {
                QWidget* target = dialog->findChild<QWidget*>(rest.section('=', 0, 0));
                if (auto* line = qobject_cast<QLineEdit*>(target)) {
                    line->setText(rest.section('=', 1));
                } else if (auto* text = qobject_cast<QPlainTextEdit*>(target)) {
                    text->setPlainText(rest.section('=', 1));
                }
            } else if (verb == "note") {
                QString line = dialog->windowTitle();
                for (const QTabBar* tabs : dialog->findChildren<QTabBar*>()) {
                    line += "|" + tabs->tabText(tabs->currentIndex());
                }
                QFile file(rest);
                if (file.open(QIODevice::Append)) {
                    file.write((line + "\n").toUtf8());
                }
            } else if (verb == "rows") {
                QFile file(rest);
                if (!file.open(QIODevice::Append)) {
                    return;
                }
                for (const QTableWidget* list : dialog->findChildren<QTableWidget*>()) {
                    for (int row = 0; row < list->rowCount(); ++row) {
                        QStringList cells;
                        for (int column = 0; column < list->columnCount(); ++column) {
                            const QTableWidgetItem* item = list->item(row, column);
                            cells << (item != nullptr ? item->text() : QString());
                        }
                        file.write((cells.join('|') + "\n").toUtf8());
                    }
                }
            } else if (verb == "click") {
                if (auto* button = dialog->findChild<QAbstractButton*>(rest)) {
                    button->click();
                }
            }
        });
    }
}

}  // namespace velkoran::testing
