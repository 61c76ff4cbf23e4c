/*
 * Binds a line edit or a combo box to one field of a data source's dataset. Each binder redisplays
 * the field on every data event. A user change first puts the dataset into edit mode and is
 * redisplayed away when that is refused. The line edit holds typed text until editing finishes or
 * focus leaves, while the combo writes each choice at once, guarded so that its own redisplay does
 * not write back.
 */
#include "framework/db_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

#include "framework/edit_mask.h"
#include "platform/exceptions.h"

namespace velkoran {

namespace {

bool Editing(const TClientDataSet& dataSet) {
    return dataSet.State() == TDataSetState::dsEdit || dataSet.State() == TDataSetState::dsInsert;
}

TField* FindBoundField(const TDataSource& source, const QString& name) {
    TClientDataSet* dataSet = source.DataSet();
    // There is no field while the dataset is missing or closed, so the controls show nothing.
    return dataSet != nullptr && dataSet->Active() ? dataSet->FindField(name) : nullptr;
}

// Puts the dataset into edit mode for a change the user makes; false when that is not allowed.
bool BeginUserEdit(TDataSource& source) {
    TClientDataSet* dataSet = source.DataSet();
    if (dataSet == nullptr || !dataSet->Active()) {
        return false;
    }
    // A dataset already in edit or insert is used as it is; only browse state calls Edit.
    if (!Editing(*dataSet)) {
        if (!source.AutoEdit) {
            return false;
        }
        // A dataset whose rules refuse the change (an empty one that may not start a row)
        // aborts it: the control shows the stored value again.
        try {
            dataSet->Edit();
        } catch (const EAbort&) {
            return false;
        }
    }
    return true;
}

}  // namespace

TDBEditBinder::TDBEditBinder(QLineEdit& edit, TDataSource& source, const QString& fieldName)
    : QObject(&edit), edit_(edit), source_(source), fieldName_(fieldName) {
    observer_ = source_.Subscribe([this](TDataEvent) { Show(); });
    edit_.installEventFilter(this);
    connect(&edit_, &QLineEdit::textEdited, this, [this] {
        // textEdited fires for the user's typing, not for setText, so typed_ marks text that Show
        // must not overwrite.
        typed_ = true;
        if (!BeginUserEdit(source_)) {
            typed_ = false;
            Show();
        }
    });
    connect(&edit_, &QLineEdit::editingFinished, this, [this] { UpdateRecord(); });
    Show();
}

TDBEditBinder::~TDBEditBinder() {
    source_.Unsubscribe(observer_);
}

TField* TDBEditBinder::Field() const {
    return FindBoundField(source_, fieldName_);
}

void TDBEditBinder::Show() {
    if (typed_) {
        return;
    }
    TField* field = Field();
    const QString mask = field != nullptr ? QtInputMask(field->EditMask) : QString();
    if (edit_.inputMask() != mask) {
        edit_.setInputMask(mask);
    }
    if (field == nullptr) {
        edit_.clear();
        return;
    }
    // A focused edit shows the raw value for editing; an unfocused one shows the formatted display
    // text.
    edit_.setText(edit_.hasFocus() ? field->AsString() : field->DisplayText());
}

void TDBEditBinder::UpdateRecord() {
    TField* field = Field();
    if (!typed_ || field == nullptr || !Editing(*source_.DataSet())) {
        typed_ = false;
        return;
    }
    typed_ = false;
    QString text = edit_.text();
    bool blank = true;
    // A masked edit left holding only its literal characters counts as blank, so the field is
    // cleared instead of being given the punctuation.
    for (const QChar c : text) {
        blank = blank && !c.isLetterOrNumber();
    }
    if (!edit_.inputMask().isEmpty() && blank) {
        field->Clear();
    } else {
        field->SetAsString(text);
    }
}

bool TDBEditBinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &edit_ &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Focus leaving writes the typed text. The redisplay is queued to run after the focus
        // change, when hasFocus tells which text to show.
        if (event->type() == QEvent::FocusOut) {
            UpdateRecord();
        }
        QMetaObject::invokeMethod(
            this, [this] { Show(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

TDBComboBinder::TDBComboBinder(QComboBox& combo, TDataSource& source, const QString& fieldName)
    : QObject(&combo), combo_(combo), source_(source), fieldName_(fieldName) {
    observer_ = source_.Subscribe([this](TDataEvent) { Show(); });
    connect(&combo_, &QComboBox::textActivated, this,
            [this](const QString& text) { Assign(text); });
    if (combo_.isEditable()) {
        // editTextChanged also fires for setEditText in Show, which showing_ keeps from writing
        // back.
        connect(&combo_, &QComboBox::editTextChanged, this,
                [this](const QString& text) { Assign(text); });
    }
    Show();
}

TDBComboBinder::~TDBComboBinder() {
    source_.Unsubscribe(observer_);
}

void TDBComboBinder::Assign(const QString& text) {
    TField* field = FindBoundField(source_, fieldName_);
    if (showing_ || field == nullptr) {
        return;
    }
    if (!BeginUserEdit(source_)) {
        Show();
        return;
    }
    field->SetAsString(text);
}

void TDBComboBinder::Show() {
    TField* field = FindBoundField(source_, fieldName_);
    showing_ = true;
    const QString text = field != nullptr ? field->AsString() : QString();
    const int index = combo_.findText(text);
    // For a value not in its list, a non-editable combo takes index -1 and shows no choice; an
    // editable one shows the text itself.
    if (index >= 0 || !combo_.isEditable()) {
        combo_.setCurrentIndex(index);
    }
    if (combo_.isEditable()) {
        combo_.setEditText(text);
    }
    showing_ = false;
}

}  // namespace velkoran
