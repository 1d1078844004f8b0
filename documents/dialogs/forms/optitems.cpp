#include "documents/dialogs/forms/optitems.h"
#include "foundation/base/globals.h"
#include "foundation/base/qvdbfields.h"
#include "foundation/dmodul/dmodul.h"
#include "mainwindow/common/treecomb.h"
#include "platform/dialogs/dialoghook.h"
#include "platform/dialogs/msgdlg.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/textcodec.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int StreamRole = Qt::UserRole;       // the list's stream (a QByteArray pointer)
constexpr int StyleRole = Qt::UserRole + 1;    // its field's edit style

QStringList streamLines(const QByteArray &stream)
{
    return DecodeText(stream).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

QByteArray linesStream(const QStringList &lines)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toUtf8() + "\r\n";
    return out;
}

// Editing an entry's caption in place (F2, or a click on the selected
// entry): a text with a backslash is refused and the old caption stays, an
// empty or unchanged one changes nothing; a new caption is handed to
// OnEdited. The check's message takes the focus from the editor, which
// commits again while the first commit still runs: that one is ignored.
class TItemCaptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::function<void(const QModelIndex &)> OnEdited;

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *edit = qobject_cast<QLineEdit *>(editor);
        if (!edit || m_committing)
            return;
        const QScopedValueRollback<bool> committing(m_committing, true);
        const QString text = edit->text();
        if (text.isEmpty() || text == index.data().toString() || !CheckItemText(text))
            return;
        model->setData(index, text);
        if (OnEdited)
            OnEdited(index);
    }

private:
    mutable bool m_committing = false;
};

// Every entry of the tree can be edited in place.
void makeEditable(QTreeWidget &tree)
{
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable);
}

} // namespace

QStringList FieldChoiceList(const TDModul &dm, const QString &field)
{
    const int i = dm.FieldItemListNames.IndexOf(field.toUpper());
    if (i < 0 || size_t(i) >= dm.FieldItemLists.size())
        return QStringList();
    return DecodeText(dm.FieldItemLists[size_t(i)]).split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
}

bool CheckItemText(const QString &text)
{
    if (!text.contains(u'\\'))
        return true;
    MessageDlg(QStringLiteral("Ungültiges Zeichen \"\\\" in Eingabe."), mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
}

TOptItemsForm::TOptItemsForm(TDModul &dm, QWidget *parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("OptItemsForm"));
    setWindowTitle(QStringLiteral("Auswahllisten"));
    resize(620, 440);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(this);
    TreeViewSelect = new QTreeWidget(split);
    TreeViewSelect->setObjectName(QStringLiteral("TreeViewSelect"));
    TreeViewSelect->setHeaderHidden(true);
    auto *right = new QWidget(split);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    LabelItems = new QLabel(right);
    TreeViewItems = new TQvTreeView(right);
    TreeViewItems->setObjectName(QStringLiteral("TreeViewItems"));
    TreeViewItems->setHeaderHidden(true);
    TreeViewItems->setContextMenuPolicy(Qt::CustomContextMenu);
    rightLayout->addWidget(LabelItems);
    rightLayout->addWidget(TreeViewItems);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    PopupItems = new QMenu(this);
    const auto add = [this](const QString &caption, const QString &key, std::function<void()> f) {
        QAction *a = PopupItems->addAction(caption);
        if (!key.isEmpty())
            a->setShortcut(QKeySequence(key));
        connect(a, &QAction::triggered, this, std::move(f));
        addAction(a);
        return a;
    };
    QAction *newItem = add(QStringLiteral("&Neuer Eintrag..."), QStringLiteral("Ctrl+N"), [this] { NewItem(); });
    QAction *newSub = add(QStringLiteral("Neuer &Untereintrag..."), QStringLiteral("Ctrl+U"), [this] { NewSubItem(); });
    QAction *edit = add(QStringLiteral("Än&dern..."), QStringLiteral("Ctrl+D"), [this] { EditItem(); });
    QAction *del = add(QStringLiteral("&Löschen..."), QStringLiteral("Ctrl+Del"), [this] { DeleteItem(); });
    PopupItems->addSeparator();
    add(QStringLiteral("Knoten ö&ffnen"), QString(), [this] { TreeViewItems->expandAll(); });
    add(QStringLiteral("Knoten &schließen"), QString(), [this] { TreeViewItems->collapseAll(); });
    PopupItems->addSeparator();
    const auto fileDialog = [this](bool save) {
        QFileDialog dialog(this);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setDefaultSuffix(QStringLiteral("itm"));
        if (save) {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setNameFilters({QStringLiteral("Quarvo LIste (*.itm)"), QStringLiteral("Alle Dateien (*.*)")});
        } else {
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.setNameFilters({QStringLiteral("Quarvo Liste (*.itm)"), QStringLiteral("Textdatei (*.txt)"),
                                   QStringLiteral("Alle Dateien (*)")});
        }
        return ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                            : QString();
    };
    add(QStringLiteral("&Laden..."), QString(), [this, fileDialog] {
        const QString file = fileDialog(false);
        if (!file.isEmpty())
            LoadFromFile(file, false);
    });
    add(QStringLiteral("&Einfügen..."), QString(), [this, fileDialog] {
        const QString file = fileDialog(false);
        if (!file.isEmpty())
            LoadFromFile(file, true);
    });
    add(QStringLiteral("&Speichern..."), QString(), [this, fileDialog] {
        const QString file = fileDialog(true);
        if (file.isEmpty() || !SelectedStream())
            return;
        try {
            WriteBinaryFile(file, *SelectedStream());
        } catch (const Exception &e) {
            MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        }
    });
    connect(PopupItems, &QMenu::aboutToShow, this, [=, this] {
        const bool list = SelectedStream() != nullptr;
        const bool entry = list && TreeViewItems->currentItem();
        newItem->setEnabled(list);
        newSub->setEnabled(entry && SelectedIsTree());
        edit->setEnabled(entry);
        del->setEnabled(entry);
    });
    connect(TreeViewItems, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        if (QTreeWidgetItem *node = TreeViewItems->itemAt(p))
            TreeViewItems->setCurrentItem(node);
        PopupItems->popup(TreeViewItems->viewport()->mapToGlobal(p));
    });
    connect(TreeViewItems, &QTreeWidget::itemDoubleClicked, this, [this] { EditItem(); });
    auto *captions = new TItemCaptionDelegate(TreeViewItems);
    captions->OnEdited = [this](const QModelIndex &) { storeList(); };
    TreeViewItems->setItemDelegate(captions);
    TreeViewItems->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);

    auto *buttons = new QHBoxLayout();
    BtnNew = new QPushButton(QStringLiteral("&Neu..."), this);
    auto *newMenu = new QMenu(BtnNew);
    newMenu->addAction(newItem);
    newMenu->addAction(newSub);
    BtnNew->setMenu(newMenu);
    UebernehmenBtn = new QPushButton(QStringLiteral("&Übernehmen"), this);
    OkBitBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBitBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("&Abbrechen"), this);
    buttons->addWidget(BtnNew);
    buttons->addStretch();
    buttons->addWidget(UebernehmenBtn);
    buttons->addWidget(OkBitBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(UebernehmenBtn, &QPushButton::clicked, this, [this] { Apply(); });
    connect(OkBitBtn, &QPushButton::clicked, this, [this] {
        if (m_unsaved)
            Apply();
        if (!m_unsaved)
            done(mrOk);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(TreeViewSelect, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) { selectList(node); });
    SetTreeViewSelectItems();
    UebernehmenBtn->setEnabled(false);
}

void TOptItemsForm::SetTreeViewSelectItems()
{
    QSignalBlocker block(TreeViewSelect);
    TreeViewSelect->clear();
    const auto node = [](QTreeWidgetItem *parent, const QString &caption, QByteArray *stream, int style) {
        auto *n = new QTreeWidgetItem(parent, QStringList{caption});
        n->setData(0, StreamRole, QVariant::fromValue(static_cast<void *>(stream)));
        n->setData(0, StyleRole, style);
        return n;
    };
    auto *drawing = new QTreeWidgetItem(TreeViewSelect, QStringList{QStringLiteral("Zeichnung")});
    auto *tasks = new QTreeWidgetItem(TreeViewSelect, QStringList{QStringLiteral("Aufgaben")});
    node(tasks, QStringLiteral("Tätigkeitstyp"), &m_dm.ToDoTypeList, esEditList);
    node(tasks, QStringLiteral("Bezeichnung"), &m_dm.ToDoNameList, esEditList);
    node(tasks, QStringLiteral("Priorität"), &m_dm.ToDoPriorityList, esEditList);
    node(tasks, QStringLiteral("Erledigt"), &m_dm.ToDoDoneList, esEditList);
    QTreeWidgetItem *other = nullptr;
    const auto streamOf = [this](const QString &field) -> QByteArray * {
        const int i = m_dm.FieldItemListNames.IndexOf(field.toUpper());
        return i >= 0 && size_t(i) < m_dm.FieldItemLists.size() ? &m_dm.FieldItemLists[size_t(i)] : nullptr;
    };
    static const QStringList own{QStringLiteral("PROJECT"), QStringLiteral("CATEGORY"), QStringLiteral("STATE"),
                                 QStringLiteral("APPLNAME"), QStringLiteral("TEMPLATE")};
    TQuery &doc = m_dm.DokSQL;
    for (int i = 0; doc.Active() && m_dm.QvDBFields && i < doc.FieldCount(); ++i) {
        TField *f = doc.Fields(i);
        const QString name = f->FieldName().toUpper();
        const TQvDBField *d = m_dm.QvDBFields->GetDBField(name);
        const TFieldType type = f->DataType();
        const bool listType = type == ftString || type == ftFixedChar || type == ftWideString || type == ftSmallint
                              || type == ftInteger || type == ftWord || type == ftLargeint || type == ftFloat;
        QByteArray *stream = streamOf(name);
        if (!d || !listType || own.contains(name) || !stream)
            continue;
        if (d->DBEditTabSh == -1) {
            node(TreeViewSelect->invisibleRootItem(), d->Caption, stream, d->EditStyle);
        } else if (d->DBEditTabSh == 1) {
            node(drawing, d->Caption, stream, d->EditStyle);
        } else {
            if (!other)
                other = new QTreeWidgetItem(TreeViewSelect, QStringList{QStringLiteral("Weitere")});
            node(other, d->Caption, stream, d->EditStyle);
        }
    }
    if (drawing->childCount() == 0)
        delete drawing;
    for (const char *field : {"State", "Category", "Project"}) {
        QByteArray *stream = streamOf(QLatin1String(field));
        if (!stream)
            continue;
        const TQvDBField *d = m_dm.QvDBFields ? m_dm.QvDBFields->GetDBField(QString::fromLatin1(field).toUpper()) : nullptr;
        if (!d) {
            writeErrorLogQuietly(QStringLiteral("TOptItemsForm.SetTreeViewSelectItems: DModul.QvDBFields.GetDBField('")
                                 + QLatin1String(field) + QStringLiteral("') = nil"));
            continue;
        }
        node(TreeViewSelect->invisibleRootItem(), d->Caption, stream, d->EditStyle);
    }
    TreeViewSelect->expandAll();
    block.unblock();
    TreeViewSelect->setCurrentItem(TreeViewSelect->topLevelItem(0));
    selectList(TreeViewSelect->currentItem());
}

QByteArray *TOptItemsForm::SelectedStream() const
{
    QTreeWidgetItem *node = TreeViewSelect->currentItem();
    return node ? static_cast<QByteArray *>(node->data(0, StreamRole).value<void *>()) : nullptr;
}

bool TOptItemsForm::SelectedIsTree() const
{
    QTreeWidgetItem *node = TreeViewSelect->currentItem();
    const int style = node ? node->data(0, StyleRole).toInt() : 0;
    return style == esEditTreeList || style == esTreeListOnly;
}

void TOptItemsForm::selectList(QTreeWidgetItem *node)
{
    QByteArray *stream = SelectedStream();
    TreeViewItems->clear();
    if (!node || !stream) {
        TreeViewItems->Items.Clear();
        TreeViewItems->setEnabled(false);
        LabelItems->setText(QStringLiteral("(Keine Liste markiert)"));
        return;
    }
    TreeViewItems->setEnabled(true);
    TreeViewItems->setRootIsDecorated(SelectedIsTree());
    LabelItems->setText(QStringLiteral("Liste \"") + node->text(0) + QStringLiteral("\" bearbeiten:"));
    TreeViewItems->Items.SetSorted(true);
    TreeViewItems->Items.Assign(streamLines(*stream));
    try {
        TreeViewItems->RebuildTree();
    } catch (const ETreeViewError &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
    }
    makeEditable(*TreeViewItems);
}

void TOptItemsForm::storeList()
{
    QByteArray *stream = SelectedStream();
    if (!stream)
        return;
    TreeViewItems->CreateOriItemsFromTree();
    *stream = linesStream(TreeViewItems->Items.toQStringList());
    m_unsaved = true;
    m_listsChanged = true;
    UebernehmenBtn->setEnabled(true);
}

bool TOptItemsForm::askText(const QString &caption, const QString &prompt, QString &text)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    if (ShowModal(dialog) != QDialog::Accepted)
        return false;
    text = dialog.textValue();
    return true;
}

// New entries keep their siblings sorted by caption.
static void insertSorted(QTreeWidgetItem *parent, QTreeWidget *tree, QTreeWidgetItem *node)
{
    const int count = parent ? parent->childCount() : tree->topLevelItemCount();
    int at = 0;
    while (at < count) {
        QTreeWidgetItem *sibling = parent ? parent->child(at) : tree->topLevelItem(at);
        if (QString::localeAwareCompare(sibling->text(0).toLower(), node->text(0).toLower()) > 0)
            break;
        ++at;
    }
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    if (parent)
        parent->insertChild(at, node);
    else
        tree->insertTopLevelItem(at, node);
}

void TOptItemsForm::NewItem()
{
    if (!SelectedStream())
        return;
    QString text;
    if (!askText(QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Haupteintrag"), text) || text.isEmpty() || !CheckItemText(text))
        return;
    QTreeWidgetItem *current = TreeViewItems->currentItem();
    insertSorted(current ? current->parent() : nullptr, TreeViewItems, new QTreeWidgetItem(QStringList{text}));
    storeList();
}

void TOptItemsForm::NewSubItem()
{
    QTreeWidgetItem *current = TreeViewItems->currentItem();
    if (!current || !SelectedIsTree())
        return;
    QString text;
    if (!askText(QStringLiteral("Hinzufügen"), QStringLiteral("Neuer Untereintrag"), text) || text.isEmpty() || !CheckItemText(text))
        return;
    insertSorted(current, TreeViewItems, new QTreeWidgetItem(QStringList{text}));
    current->setExpanded(true);
    storeList();
}

void TOptItemsForm::EditItem()
{
    QTreeWidgetItem *current = TreeViewItems->currentItem();
    if (!current)
        return;
    QString text = current->text(0);
    if (!askText(QStringLiteral("Eintrag ändern"), QStringLiteral("Neuer Eintrag:"), text) || text == current->text(0)
        || text.isEmpty() || !CheckItemText(text))
        return;
    current->setText(0, text);
    storeList();
}

void TOptItemsForm::DeleteItem()
{
    QTreeWidgetItem *current = TreeViewItems->currentItem();
    if (!current)
        return;
    if (MessageDlg(QStringLiteral("Soll der markierte Eintrag \"") + TreeNodePath(current, TreeViewItems->TreeDelimeter)
                       + QStringLiteral("\" gelöscht werden?"),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
        != mrYes)
        return;
    delete current;
    storeList();
    TreeViewItems->setFocus();
}

void TOptItemsForm::LoadFromFile(const QString &fileName, bool insert)
{
    QByteArray *stream = SelectedStream();
    if (!stream)
        return;
    QStringList lines;
    try {
        lines = streamLines(ReadBinaryFile(fileName));
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    const QStringList current = streamLines(*stream);
    if (!insert || current.isEmpty()) {
        if (!insert && !current.isEmpty()
            && MessageDlg(QStringLiteral("Soll die Liste mit den Einträgen aus der Datei überschrieben werden?"), mtConfirmation,
                          TMsgDlgButtons{mbYes, mbNo}, 0)
                   != mrYes)
            return;
        *stream = linesStream(lines);
        selectList(TreeViewSelect->currentItem());
        storeList();
        if (insert)
            MessageDlg(QString::number(TreeViewItems->Items.Count()) + QStringLiteral(" neue Einträge hinzugefügt."), mtInformation,
                       TMsgDlgButtons{mbOK}, 0);
        return;
    }
    QStringList added;
    for (const QString &line : lines)
        if (!current.contains(line) && !added.contains(line))
            added << line;
    if (!added.isEmpty()) {
        *stream = linesStream(current + added);
        selectList(TreeViewSelect->currentItem());
        storeList();
    }
    MessageDlg(QString::number(added.size()) + QStringLiteral(" neue Einträge hinzugefügt."), mtInformation, TMsgDlgButtons{mbOK}, 0);
}

void TOptItemsForm::Apply()
{
    try {
        m_dm.SaveItemLists();
    } catch (const Exception &e) {
        MessageDlg(e.message(), mtError, TMsgDlgButtons{mbOK}, 0);
        return;
    }
    m_dm.ApplyToDoListsToForms();
    m_unsaved = false;
    m_saved = true;
    UebernehmenBtn->setEnabled(false);
}

void TOptItemsForm::reject()
{
    if (m_unsaved) {
        if (MessageDlg(QStringLiteral("Möchten Sie die Änderungen an den Listen verwerfen?") + u'\n'
                           + QStringLiteral("Klicken Sie auf \"Ja\", um die Listen erneut aus den ursprünglichen Dateien zu laden."),
                       mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0)
            != mrYes)
            return;
        m_dm.LoadToDoItemLists();
        for (int i = 0; i < m_dm.FieldItemListNames.Count() && size_t(i) < m_dm.FieldItemLists.size(); ++i) {
            const QString file = m_dm.LocateDescriptionFile(m_dm.FieldItemListNames[i] + QStringLiteral(".itm"));
            try {
                m_dm.FieldItemLists[size_t(i)] = FileExists(file) ? ReadBinaryFile(file) : QByteArray();
            } catch (const Exception &) {
                m_dm.FieldItemLists[size_t(i)].clear();
            }
        }
        if (!m_saved)
            m_listsChanged = false;
        m_unsaved = false;
    }
    done(mrCancel);
}
