/*
 * Reads Qt's active window and focus widget into the library's focus snapshot, converting every
 * name and text to the library's encoding; it answers only on the application's own thread, and
 * only when the application object is a QApplication.
 */
#include "exception/qt/gui_adapter_qt.h"

#include <QApplication>
#include <QLineEdit>
#include <QThread>
#include <QWidget>

#include "exception/base/utils/library_text.h"

namespace zivovaduv {

namespace {

std::string LibraryText(const QString& text) {
    return Utf8ToCp1252(text.toStdString());
}

// The class without its namespaces, as the library names classes.
std::string ClassNameOf(const QObject& object) {
    const QString name = QString::fromLatin1(object.metaObject()->className());
    // lastIndexOf finds where the last "::" starts; the +1 and the colon removal then drop it, so
    // "ns::Dialog" gives "Dialog", and a name without "::" (index -1) is kept whole.
    return LibraryText(name.mid(name.lastIndexOf(QLatin1String("::")) + 1).remove(':'));
}

// The text a control shows: an edit's or a button's text, a list's choice, a memo's lines.
QString ControlText(const QObject& control) {
    // The first property the control declares wins; a property it lacks gives an invalid QVariant,
    // so the next name is tried.
    for (const char* property : {"text", "currentText", "plainText"}) {
        const QVariant value = control.property(property);
        if (value.isValid()) {
            return value.toString();
        }
    }
    return QString();
}

}  // namespace

TQtGuiAdapter::TQtGuiAdapter() {
    SetGuiAdapter(this);
}

TQtGuiAdapter::~TQtGuiAdapter() {
    SetGuiAdapter(nullptr);
}

TZivovaDuvFocusSnapshot TQtGuiAdapter::TakeFocusSnapshot() {
    TZivovaDuvFocusSnapshot snapshot;
    const QCoreApplication* application = QCoreApplication::instance();
    // A null instance also makes qobject_cast yield null, so thread() is never called on it.
    if (qobject_cast<const QApplication*>(application) == nullptr ||
        QThread::currentThread() != application->thread()) {
        return snapshot;
    }
    if (const QWidget* window = QApplication::activeWindow()) {
        snapshot.FormClass = ClassNameOf(*window);
        snapshot.FormText = LibraryText(window->windowTitle());
    }
    if (const QWidget* control = QApplication::focusWidget()) {
        snapshot.ControlClass = ClassNameOf(*control);
        snapshot.ControlText = LibraryText(ControlText(*control));
        const QRect place(control->mapToGlobal(QPoint(0, 0)), control->size());
        // QRect's right() and bottom() are inclusive: a control 100 wide at x 10 has right() 109,
        // which is stored as Right 110.
        snapshot.ControlRect =
            TScreenRect{place.left(), place.top(), place.right() + 1, place.bottom() + 1};
        const auto* edit = qobject_cast<const QLineEdit*>(control);
        snapshot.ControlIsPassword = edit != nullptr && edit->echoMode() != QLineEdit::Normal;
    }
    return snapshot;
}

}  // namespace zivovaduv
