#include "ui/form1/items_grid.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/batch_choice.h"
#include "data/rules/item_checks.h"
#include "framework/dataset_table_model.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "ui/clerk_input.h"
#include "ui/focus_handlers.h"
#include "ui/form1/exit_button.h"
#include "ui/form1/open_order.h"
#include "ui/form1/product_batches.h"
#include "ui/form1/tform1.h"
#include "ui/search/grid_columns.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QValidator>

#include <iterator>
#include <utility>
#include <vector>

namespace velkoran {

namespace {

// A column change that a handler makes lands in another column, whose handlers run in turn;
// the steering settles within a few landings.
constexpr int kSteeringLandings = 4;

TField& ItemColumn(const char* name) {
    return DM2->ITENS.FieldByName(QLatin1String(name));
}

// The grid's columns in the order of their indexes: field and title.
const std::pair<const char*, const char*> kColumns[] = {
    {"DESCRICAO", "Medicamento"}, {"QDE", "Quant."},        {"UNIDADE", "Unid"},
    {"NUMLOTEMEDICAM", "Lote"},   {"LABORATORIO", "Local"}, {"DATAPROXPED", "Validade"}};

// The characters a number field takes while it is typed: digits, signs, the exponent mark
// and both decimal marks; whether they make a number is seen when the value is given. A
// decimal mark other than the separator is kept, so that the value is refused: dropped, it
// would make 2,5 read 25.
class NumberCharacters : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const QString allowed = QStringLiteral("0123456789+-eE.,");
        for (const QChar c : input) {
            if (!allowed.contains(c))
                return Invalid;
        }
        return Acceptable;
    }
};

bool IsNumberField(const TField& field) {
    switch (field.DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftLargeint:
        case TFieldType::ftFloat:
            return true;
        default:
            return false;
    }
}

// The grid's handlers. As the grid's delegate it also sees the keys of the cell editor.
class ItemsGrid : public QStyledItemDelegate {
  public:
    explicit ItemsGrid(TForm1& form) : QStyledItemDelegate(form.order.DBGridItens), form_(form) {
        grid_.setItemDelegate(this);
        grid_.installEventFilter(this);
        // The editor taking the focus from the grid and giving it back is no entry.
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this] {
            const QWidget* focused = QApplication::focusWidget();
            editorHasFocus_ = focused != &grid_ && grid_.isAncestorOf(focused);
        });
        ConnectEnterExit(
            &grid_, [this] { Entered(); },
            [this] { editorHasFocus_ = grid_.isAncestorOf(QApplication::focusWidget()); });
        connect(&grid_, &QAbstractItemView::clicked, this, [this] { Clicked(); });
        connect(&grid_, &QAbstractItemView::doubleClicked, this,
                [this] { ShowProductBatches(form_); });
        if (DM2 != nullptr)
            Bind(DM2->DS_ITENS);
    }

    int Selected() const { return column_; }

    // The cell editor the clerk is typing in, its value given to the item.
    void CommitTyped() {
        QWidget* editor = QApplication::focusWidget();
        if (editor == nullptr || editor == &grid_ || !grid_.isAncestorOf(editor))
            return;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    void Select(int column) {
        const QAbstractItemModel* model = grid_.model();
        if (model == nullptr || model->rowCount() == 0) {
            column_ = column;
            return;
        }
        grid_.setCurrentIndex(model->index(CurrentRow(), column));
    }

    // The cell editor opens only on an order that may be edited, however the clerk asks for it
    // (a click on the current cell, a key), and only on the cell the steering left the clerk
    // on: Tab out of a refused quantity would otherwise type the next value into the cell it
    // was heading for. A number column takes only the characters of a number, as they are
    // typed.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (!Bound() || !form_.OrderEditAllowed() || index != grid_.currentIndex())
            return nullptr;
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        const TField* field = FieldOfColumn(index.column());
        if (auto* line = qobject_cast<QLineEdit*>(editor);
            line != nullptr && field != nullptr && IsNumberField(*field))
            line->setValidator(new NumberCharacters(line));
        return editor;
    }

    // Text that still does not convert is refused with a message; the cell keeps the focus and
    // its value, and the next edit starts afresh. The unit is the product's, as the product
    // entry gives it, and goes with the quantity into the stock movements: typed, it is
    // refused and the item keeps its own, so that a code scanned on it is never stored.
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // Read first: putting the item in edit shows its stored value in the editor again.
        const auto* line = qobject_cast<QLineEdit*>(editor);
        const QString text = line != nullptr ? line->text() : QString();
        const QString column =
            model->headerData(index.column(), Qt::Horizontal, Qt::DisplayRole).toString();
        if (index.column() == kItemUnit) {
            if (text != ItemColumn("UNIDADE").AsString())
                Refuse(QStringLiteral("\"") + text + QStringLiteral("\" não é aceito em \"") +
                           column +
                           QStringLiteral("\": a unidade do item vem do cadastro do produto. "
                                          "Para incluir um produto, tecle <Insert>."),
                       index);
            return;
        }
        try {
            QStyledItemDelegate::setModelData(editor, model, index);
        } catch (const EConvertError&) {
            Refuse(QStringLiteral("\"") + text +
                       QStringLiteral("\" não é um valor válido para \"") + column +
                       QStringLiteral("\". Favor corrigir."),
                   index);
        }
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool inGrid = watched == &grid_;
        if (event->type() == QEvent::KeyPress && Bound() &&
            KeyPressed(inGrid ? nullptr : static_cast<QWidget*>(watched),
                       *static_cast<QKeyEvent*>(event)))
            return true;
        return !inGrid && QStyledItemDelegate::eventFilter(watched, event);
    }

  private:
    // The message once the editor is closed, and the clerk back on the cell refused.
    void Refuse(const QString& message, const QModelIndex& index) const {
        QMetaObject::invokeMethod(
            const_cast<ItemsGrid*>(this),
            [this, message, index] {
                ShowMessage(message);
                FocusItemsGrid(form_);
                grid_.setCurrentIndex(index);
            },
            Qt::QueuedConnection);
    }

    void Bind(TDataSource& items) {
        auto* rows = new TDataSetTableModel(items, &grid_);
        std::vector<std::pair<QString, QString>> columns;
        for (const auto& [field, title] : kColumns)
            columns.emplace_back(QLatin1String(field), QString::fromUtf8(title));
        auto* shown = new GridColumns(*rows, std::move(columns), &grid_);
        grid_.setModel(shown);
        grid_.setSelectionBehavior(QAbstractItemView::SelectItems);
        grid_.setSelectionMode(QAbstractItemView::SingleSelection);
        grid_.setWordWrap(false);
        grid_.setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::SelectedClicked);
        // The dataset's current item is the grid's current row; the column stays the clerk's.
        connect(rows, &TDataSetTableModel::currentRowChanged, this, [this, shown](int row) {
            if (row >= 0 && row < shown->rowCount() && grid_.currentIndex().row() != row)
                grid_.setCurrentIndex(shown->index(row, column_));
        });
        connect(grid_.selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) { CurrentChanged(current); });
        // A click steered elsewhere by the handlers would still mark the clicked cell: the
        // marked cell is the current one.
        connect(grid_.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            QItemSelectionModel& selection = *grid_.selectionModel();
            const QModelIndex current = grid_.currentIndex();
            if (current.isValid() && !selection.isSelected(current))
                selection.select(current, QItemSelectionModel::ClearAndSelect);
        });
    }

    // Without the data modules (a window on its own) the grid shows nothing and does nothing.
    bool Bound() const { return grid_.model() != nullptr && DM2 != nullptr; }

    const TField* FieldOfColumn(int column) const {
        if (DM2 == nullptr || column < 0 || column >= int(std::size(kColumns)))
            return nullptr;
        return DM2->ITENS.FindField(QLatin1String(kColumns[column].first));
    }

    bool LastRow() const {
        const TClientDataSet& items = DM2->ITENS;
        return !items.Active() || items.IsEmpty() || items.RecNo() >= items.RecordCount();
    }

    int CurrentRow() const {
        if (grid_.currentIndex().isValid())
            return grid_.currentIndex().row();
        const TClientDataSet& items = DM2->ITENS;
        return items.Active() && items.RecNo() > 0 ? items.RecNo() - 1 : 0;
    }

    void CurrentChanged(const QModelIndex& current) {
        if (!current.isValid())
            return;
        TClientDataSet& items = DM2->ITENS;
        if (items.Active() && items.RecNo() != current.row() + 1)
            items.SetRecNo(current.row() + 1);
        if (current.column() == column_)
            return;
        const int left = column_;
        column_ = current.column();
        if (!steering_)
            Steer(left);
    }

    // The handlers of a column move, and of the moves they make themselves.
    void Steer(int left) {
        steering_ = true;
        struct Done {
            bool& steering;
            ~Done() { steering = false; }
        } done{steering_};
        for (int landing = 0; landing < kSteeringLandings; ++landing) {
            ValidateItemColumn(left);
            const int entered = column_;
            ColumnEntered(entered);
            if (column_ == entered)
                return;
            left = entered;
        }
    }

    // DBGridItensColExit.
    void ValidateItemColumn(int left) {
        form_.buttons.BitBtn2->setEnabled(true);
        DM->EstLote.Close();
        form_.stock.Painel_Estoque->hide();
        switch (left) {
            case kItemUnit:
                Select(kItemDescription);
                break;
            case kItemDescription:
                FocusItemsGrid(form_);
                Select(kItemQuantity);
                break;
            case kItemQuantity:
                if (ItemColumn("QDE").AsFloat() < kMinimumItemQuantity) {
                    ShowMessage(QStringLiteral(
                        "Quantidade deve ser igual ou superior a 0.01. Favor corrigir."));
                    FocusItemsGrid(form_);
                    Select(kItemQuantity);
                    return;
                }
                // A quantity refused there is to be typed again where it was.
                if (!CheckItemQuantity()) {
                    FocusItemsGrid(form_);
                    Select(kItemQuantity);
                }
                break;
            case kItemBatch:
                FocusItemsGrid(form_);
                Select(kItemDescription);
                break;
            default:
                break;
        }
    }

    // DBGridItensColEnter.
    void ColumnEntered(int entered) {
        if (entered == kItemDescription) {
            FocusItemsGrid(form_);
            Select(kItemQuantity);
            return;
        }
        if (!Lote_Valido(*DM, *DM2))
            ShowMessage(QStringLiteral("Não foi encontrado um Lote válido no estoque com "
                                       "quantidade suficiente para \"") +
                        ItemColumn("DESCRICAO").AsString() + QStringLiteral("\""));
    }

    // DBGridItensEnter; the editor handing the focus back is not the clerk coming in.
    void Entered() {
        if (editorHasFocus_) {
            editorHasFocus_ = false;
            return;
        }
        EditItems();
    }

    // DBGridItensCellClick.
    void Clicked() { EditItems(); }

    void EditItems() {
        if (!Bound() || !form_.OrderEditAllowed())
            return;
        RemoveBlankItems();
        Select(kItemQuantity);
    }

    // DBGridItensKeyPress, in the grid or in its cell editor; true when the key is swallowed.
    bool KeyPressed(QWidget* editor, const QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete && key.modifiers() == Qt::ControlModifier) {
            if (editor != nullptr)
                emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            DeleteItem();
            return true;
        }
        if (IsEnterKey(key.key())) {
            if (editor != nullptr) {
                // The typed value goes to the item before the column is left.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            EnterPressed();
            return true;
        }
        // A new item is taken in the product entry: Insert, and Down below the last item, open
        // it as "(" does, on an order that may be edited.
        const bool newRow =
            key.modifiers() == Qt::NoModifier &&
            (key.key() == Qt::Key_Insert || (key.key() == Qt::Key_Down && LastRow()));
        // What is being typed goes to the item, and the item is posted, before the new one.
        if (newRow) {
            if (editor != nullptr) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            }
            if (DM2->ITENS.Active())
                DM2->ITENS.CheckBrowseMode();
            if (form_.OrderEditAllowed())
                OpenProductEntry(form_);
            return true;
        }
        if (key.text() == QLatin1String("(") || key.text() == QLatin1String("-")) {
            if (!form_.OrderEditAllowed())
                return true;
            OpenProductEntry(form_);
        }
        return false;
    }

    // Ctrl+Del, the grid's own way of taking a record out, asks first; the item's delete
    // rules then offer the stock reversal of a closed order and total the order again. The
    // items of a locked order are guarded as for any other change.
    void DeleteItem() {
        TClientDataSet& items = DM2->ITENS;
        if (!items.Active() || items.IsEmpty() || !form_.OrderEditAllowed() ||
            MessageDlg(QStringLiteral("Excluir registro?"), MsgDlgType::mtConfirmation,
                       mbOK | mbCancel) == mrCancel)
            return;
        items.Delete();
    }

    void EnterPressed() {
        const int left = column_;
        FocusItemsGrid(form_);
        switch (left) {
            case kItemUnit:
            case kItemDescription:
                Select(kItemQuantity);
                break;
            case kItemQuantity:
                if (ItemColumn("QDE").AsFloat() >= kMinimumItemQuantity) {
                    Select(kItemUnit);
                } else {
                    ShowMessage(QStringLiteral(
                        "Quantidade deve ser igual ou superior a R$ 0.01. Favor corrigir."));
                    Select(kItemQuantity);
                }
                break;
            case kItemBatch:
                Select(kItemDescription);
                break;
            default:
                break;
        }
    }

    TForm1& form_;
    QTableView& grid_ = *form_.order.DBGridItens;
    int column_ = kItemDescription;
    bool steering_ = false;
    bool editorHasFocus_ = false;
};

ItemsGrid* HandlersOf(const TForm1& form) {
    for (QObject* child : form.order.DBGridItens->children()) {
        if (auto* handlers = dynamic_cast<ItemsGrid*>(child))
            return handlers;
    }
    return nullptr;
}

}  // namespace

void ConnectItemsGrid(TForm1& form) {
    new ItemsGrid(form);
    ConnectExitButton(form);
}

void FocusItemsGrid(TForm1& form) {
    // The navigator takes no focus by tab, but it does take the focus given to it here.
    QWidget* target = form.order.DBGridItens;
    if (!target->isVisible() || !target->isEnabled())
        target = form.order.DBNavigator2;
    if (target->isVisible() && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

void SelectItemsColumn(TForm1& form, int column) {
    if (ItemsGrid* grid = HandlersOf(form))
        grid->Select(column);
}

void CommitTypedItemValue(TForm1& form) {
    if (ItemsGrid* grid = HandlersOf(form))
        grid->CommitTyped();
}

int SelectedItemsColumn(const TForm1& form) {
    const ItemsGrid* grid = HandlersOf(form);
    return grid != nullptr ? grid->Selected() : kItemDescription;
}

}  // namespace velkoran
