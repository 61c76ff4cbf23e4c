// The report viewer as the program starts it, with an observer: each dialog it shows writes
// the texts of its widgets, as the clerk reads them, in UTF-8 to the file that
// ZD_VIEWER_TEXTS names. The dialogs and their session are the viewer's own.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstdlib>

#include "exception/report/viewer/viewer_session.h"
#include "tests/support/viewer_script.h"

namespace {

class TTextRecorder : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && dialog != nullptr && dialog->isWindow()) {
            Record(*dialog);
        }
        return false;
    }

  private:
    static void Record(const QDialog& dialog) {
        QStringList texts{"== " + dialog.windowTitle()};
        for (const QWidget* widget : dialog.findChildren<QWidget*>()) {
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                texts << label->text();
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                texts << button->text();
            } else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
                texts << line->text();
            } else if (const auto* edit = qobject_cast<const QTextEdit*>(widget)) {
                texts << edit->toPlainText();
            } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
                texts << plain->toPlainText();
            }
        }
        QFile file(QString::fromLocal8Bit(std::getenv("ZD_VIEWER_TEXTS")));
        if (file.open(QIODevice::Append)) {
            file.write((texts.join('\n') + '\n').toUtf8());
        }
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    static TTextRecorder recorder;
    // Installed with the first dialog, once the application object exists; installing it
    // again only keeps it first. The dialogs are answered as the test's script says.
    return zivovaduv::RunViewerProgram(argc, argv, [](QWidget* dialog) {
        qApp->installEventFilter(&recorder);
        velkoran::testing::PlayScript(dialog);
    });
}
