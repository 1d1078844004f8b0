#include "mainwindow/common/layoutfile.h"
#include "mainwindow/common/layoutdatalink.h"
#include "mainwindow/common/treecomb.h"
#include "foundation/base/globals.h"
#include "lookupedit/lookupedit.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/inifile.h"
#include "platform/runtime/paths.h"
#include "platform/runtime/registry.h"
#include "platform/runtime/stringlist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QHash>
#include <QLineEdit>
#include <QEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QGuiApplication>

namespace {

const char hintProperty[] = "qvHint";
bool bindFailed = false;   // the failure mark of LoadLayoutControls
const char typeProperty[] = "qvType";
const char transparentProperty[] = "qvTransparent";

int screenPixelsPerInch()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

QString shortHint(const QString &hint) { return hint.section(QLatin1Char('|'), 0, 0); }

// A transparent label or picture shows the container behind it; an opaque
// one paints its background in the window colour first.
void setTransparent(QWidget &control, bool transparent)
{
    control.setAutoFillBackground(!transparent);
    control.setProperty(transparentProperty, transparent);
}

// Every input of the search panel reports changes and leaving.
class TExitFilter : public QObject
{
public:
    TExitFilter(QWidget *control, std::function<void(QWidget *)> onExit)
        : QObject(control), m_control(control), m_onExit(std::move(onExit)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut && m_onExit)
            m_onExit(m_control);
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_control;
    std::function<void(QWidget *)> m_onExit;
};

QString readSearchValueString(TRegistry *registry, const QString &name)
{
    if (!registry || name.isEmpty())
        return QString();
    try {
        const TRegDataType type = registry->GetDataType(name);
        return type == rdString || type == rdExpandString ? registry->ReadString(name) : QString();
    } catch (const Exception &) {
        return QString();
    }
}

bool readSearchValueBool(TRegistry *registry, const QString &name)
{
    if (!registry || name.isEmpty())
        return false;
    try {
        const TRegDataType type = registry->GetDataType(name);
        if (type == rdString)
            return registry->ReadString(name) == QLatin1String("T");
        if (type == rdInteger)
            return registry->ReadInteger(name) != 0;
    } catch (const Exception &) {
    }
    return false;
}

} // namespace


void ReadLayoutOptions(const TCustomIniFile &ini, const QString &section)
{
    ReadLayoutOptionsFor(ini, section, screenPixelsPerInch());
}

void WriteLayoutOptions(TCustomIniFile &ini, const QString &section, int screenPixelsPerInch)
{
    ini.WriteBool(QStringLiteral("Options"), QStringLiteral("LabelAutoSize"), LayoutOptions.LabelAutoSize);
    ini.WriteInteger(QStringLiteral("DesignedPixelsPerInch"), section,
                     screenPixelsPerInch > 0 ? screenPixelsPerInch : ::screenPixelsPerInch());
}




bool IsQvLayCompoName(const QString &name) { return name.startsWith(QLatin1String("QvLayCompo_")); }

bool IsQvLayCompo(const QObject *component) { return component && IsQvLayCompoName(component->objectName()); }

namespace {

// Gives an editable box's completer the box's items when the box first
// takes the focus or a key (before the box passes it on to its edit line).
class TComboCompleterOnFocus : public QObject
{
public:
    TComboCompleterOnFocus(QComboBox &combo, QCompleter &completer) : QObject(&combo), m_completer(&completer)
    {
        combo.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::FocusIn && type != QEvent::KeyPress && type != QEvent::InputMethod)
            return false;
        auto *combo = static_cast<QComboBox *>(watched);
        combo->removeEventFilter(this);
        deleteLater();
        // Unless the box has lost its edit line or been given another completer since.
        if (!m_completer || !combo->lineEdit() || combo->lineEdit()->completer() != m_completer)
            return false;
        m_completer->setModel(combo->model());
        m_completer->setCompletionColumn(combo->modelColumn());
        // As the box sets up the completer it makes itself.
        combo->setCompleter(m_completer);
        return false;
    }

private:
    QPointer<QCompleter> m_completer;
};

void makeComboBoxEditable(QComboBox &combo)
{
    // The box setEditable(true) makes, given its edit line as setEditable
    // does; setEditable makes the drop-down list at once as well, which is
    // otherwise made (with the same look) when it is first shown. The
    // completer the box would make for its edit line (inline, any case)
    // is given the box's items only when the box is first used: taking
    // them costs more than the rest of the box, and a search panel's boxes
    // are mostly left alone.
    auto *edit = new QLineEdit(&combo);
    edit->setPalette(combo.palette());
    auto *completer = new QCompleter(edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    edit->setCompleter(completer);
    combo.setLineEdit(edit);
    new TComboCompleterOnFocus(combo, *completer);
}

} // namespace

QWidget *FindLayoutComponent(const QWidget *owner, const QString &name)
{
    if (!owner || name.isEmpty())
        return nullptr;
    // Not in the windows the form owns (the record editor is the main window's child).
    for (QWidget *w : owner->findChildren<QWidget *>(name))
        if (w->window() == owner)
            return w;
    return nullptr;
}

QString NewLayoutComponentName(int type, const QWidget *owner)
{
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("QvLayCompo_%1_%2").arg(type).arg(n);
        if (!FindLayoutComponent(owner, name))
            return name;
    }
}

QString LayoutFieldName(const QWidget *control)
{
    return control ? shortHint(control->property(hintProperty).toString()) : QString();
}

int LayoutType(const QWidget *control) { return control ? control->property(typeProperty).toInt() : 0; }

QString LayoutHint(const QWidget *control) { return control ? control->property(hintProperty).toString() : QString(); }

bool LayoutTransparent(const QWidget *control) { return control && control->property(transparentProperty).toBool(); }

void SetLayoutControlProperties(QWidget &control, int type, const QString &hint, bool transparent)
{
    control.setProperty(typeProperty, type);
    control.setProperty(hintProperty, hint);
    if (qobject_cast<QLabel *>(&control))
        setTransparent(control, transparent);
}

void ApplyLayoutValue(QWidget &component, const QString &value)
{
    TQvLayCompo e;
    ParseLayoutValue(e, value);
    component.setGeometry(e.Left, e.Top, e.Width, e.Height);
    if (qobject_cast<QLabel *>(&component))
        setTransparent(component, e.Transparent);
}

bool LoadLayoutFormSize(const QString &fileName, QWidget &form)
{
    const TMemIniFile ini(fileName);
    const QString section = form.objectName();
    if (section.isEmpty() || !ini.SectionExists(section))
        return false;
    ReadLayoutOptions(ini, section);
    const int width = ini.ReadInteger(section, QStringLiteral("Width"), 0);
    const int height = ini.ReadInteger(section, QStringLiteral("Height"), 0);
    if (width > 0)
        form.resize(ScaleLayoutLength(width), form.height());
    if (height > 0)
        form.resize(form.width(), ScaleLayoutLength(height));
    return true;
}

bool LoadLayoutControls(const QString &fileName, TRegistry *registry, QWidget &container, const TLayoutHooks &hooks)
{
    const TMemIniFile ini(fileName);
    const QWidget *owner = container.window();
    const QString section = owner->objectName() + QLatin1Char('.') + container.objectName();
    if (registry)
        registry->OpenKey(QLatin1Char('\\') + RegistryRoot + QStringLiteral("Edit.Text\\Main\\SearchFields"), false);
    ReadLayoutOptions(ini, section);
    bindFailed = false;
    // The form's widgets by name, the first of each name as FindLayoutComponent
    // finds it, listed once instead of once for each entry.
    QHash<QString, QWidget *> named;
    const auto addNamed = [&named, owner](QWidget *w) {
        if (!w->objectName().isEmpty() && w->window() == owner && !named.contains(w->objectName()))
            named.insert(w->objectName(), w);
    };
    const auto addTree = [&addNamed](QWidget *root) {
        addNamed(root);
        for (QWidget *w : root->findChildren<QWidget *>())
            addNamed(w);
    };
    for (QWidget *w : owner->findChildren<QWidget *>())
        addNamed(w);
    for (const QString &key : ini.ReadSection(section)) {
        const QString value = ini.ReadString(section, key, QString());
        if (QWidget *existing = key.isEmpty() ? nullptr : named.value(key)) {
            ApplyLayoutValue(*existing, value);
            continue;
        }
        TQvLayCompo entry;
        if (QWidget *control = CreateLayoutControl(entry, key, value, container, registry, hooks))
            addTree(control);
    }
    return !bindFailed;
}

bool LayoutBindFailed() { return bindFailed; }

QWidget *CreateLayoutControl(TQvLayCompo &e, const QString &name, const QString &value, QWidget &container,
                             TRegistry *registry, const TLayoutHooks &hooks)
{
    if (value.trimmed().isEmpty())
        return nullptr;
    ParseLayoutValue(e, value);
    const QString field = e.Field;
    auto changed = [&hooks](QWidget *w) {
        return [w, f = hooks.OnChange] {
            if (f)
                f(w);
        };
    };
    auto hookExit = [&hooks](QWidget *w) {
        if (hooks.OnExit)
            w->installEventFilter(new TExitFilter(w, hooks.OnExit));
    };
    auto choices = [&] { return hooks.ChoiceList ? hooks.ChoiceList(field) : QStringList(); };
    auto lookupCombo = [&] {
        auto *combo = new QComboBox(&container);
        combo->setMaxVisibleItems(hooks.DropDownCount);
        if (hooks.LookupList)
            combo->addItems(hooks.LookupList(e.LookupTable, e.LookupField));
        combo->setCurrentIndex(-1);
        return combo;
    };
    QWidget *control = nullptr;
    QString caption = e.Caption;
    switch (e.Type) {
    case 1:
    case 501: {
        auto *label = new QLabel(e.Caption, &container);
        setTransparent(*label, e.Transparent);
        control = label;
        break;
    }
    case 101:
    case 180: {
        auto *label = new QLabel(&container);   // the field's value (a picture for 180)
        if (e.Type == 180)
            label->setScaledContents(true);
        else
            setTransparent(*label, e.Transparent);
        control = label;
        break;
    }
    case 140:
    case 141:
        control = lookupCombo();
        break;
    case 41:
        if (!hooks.SearchPanel) {
            control = lookupCombo();   // lists the lookup table, bound to no field
            break;
        }
        [[fallthrough]];
    case 40: {
        // A lookup edit: typed text is its value, the list offers the values
        // of the lookup table's field.
        auto *lookup = new TCeLookupEdit(&container);
        lookup->SetDirectInput(true);
        lookup->SetDropDownCount(hooks.DropDownCount);
        if (hooks.DataSourceFor)
            lookup->SetLookupSource(hooks.DataSourceFor(e.LookupTable));
        lookup->SetLookupField(e.LookupField);
        if (hooks.SearchPanel) {
            lookup->SetText(readSearchValueString(registry, field));
            lookup->OnChange = [w = static_cast<QWidget *>(lookup), f = hooks.OnChange](TObject *) {
                if (f)
                    f(w);
            };
            lookup->OnCloseUp = lookup->OnChange;
            if (hooks.OnExit)
                lookup->OnExit = [w = static_cast<QWidget *>(lookup), f = hooks.OnExit](TObject *) { f(w); };
        }
        control = lookup;
        break;
    }
    case 10:
    case 110:
    case 190:
    case 191: {
        auto *edit = new QLineEdit(&container);
        edit->setText(readSearchValueString(registry, field));
        QObject::connect(edit, &QLineEdit::textChanged, edit, changed(edit));
        hookExit(edit);
        control = edit;
        break;
    }
    case 20:
    case 120: {
        auto *memo = new QPlainTextEdit(&container);
        memo->setPlainText(readSearchValueString(registry, field));
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, changed(memo));
        hookExit(memo);
        control = memo;
        break;
    }
    case 30:
    case 31:
    case 130:
    case 131: {
        auto *combo = new QComboBox(&container);
        if (e.Type == 30 || e.Type == 130)
            makeComboBoxEditable(*combo);
        combo->setMaxVisibleItems(hooks.DropDownCount);
        // A user name is picked from the users who have logged in.
        const bool users = field == QLatin1String("USERNAME") && e.Type < 100 && hooks.UserList;
        combo->addItems(users ? hooks.UserList() : choices());
        combo->setCurrentIndex(-1);
        const QString saved = readSearchValueString(registry, field);
        if (combo->isEditable())
            combo->setEditText(saved);
        else
            combo->setCurrentIndex(combo->findText(saved));
        QObject::connect(combo, &QComboBox::currentTextChanged, combo, changed(combo));
        hookExit(combo);
        control = combo;
        break;
    }
    case 50:
    case 51:
    case 150:
    case 151: {
        auto *tree = new TTreeCombobox(&container);
        tree->SetStyle(e.Type % 10 == 1 ? TTreeCombobox::csDropDownList : TTreeCombobox::csDropDown);
        tree->DropDownCount = hooks.DropDownCount;
        tree->SetChoices(choices());
        tree->setText(readSearchValueString(registry, field));
        QObject::connect(tree, &QLineEdit::textChanged, tree, changed(tree));
        hookExit(tree);
        control = tree;
        break;
    }
    case 70:
    case 170: {
        const bool privateSearch = hooks.SearchPanel && field == QLatin1String("USERNAME");
        if (privateSearch)
            caption = QStringLiteral("Private Suche");
        auto *box = new QCheckBox(caption, &container);
        if (privateSearch)
            box->setProperty("HelpContext", 1502);
        box->setChecked(readSearchValueBool(registry, field));
        QObject::connect(box, &QCheckBox::clicked, box, changed(box));
        control = box;
        break;
    }
    case 90:
    case 91: {
        // A date picker with its own check box: unticked it adds no condition.
        auto *frame = new QWidget(&container);
        auto *tick = new QCheckBox(frame);
        tick->setObjectName(QStringLiteral("Checked"));
        auto *picker = new QDateTimeEdit(frame);
        picker->setObjectName(QStringLiteral("Picker"));
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(e.Type == 90 ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm:ss"));
        QDate date = QDate::currentDate();
        if (registry && registry->ValueExists(field)) {
            try {
                date = DateTimeToQt(registry->ReadDateTime(field)).date();
            } catch (const Exception &) {
                date = QDate::currentDate();
            }
        }
        picker->setDate(date.isValid() ? date : QDate::currentDate());
        tick->setChecked(readSearchValueBool(registry, field + QStringLiteral(".Checked")));
        tick->setGeometry(0, 0, 18, qMax(e.Height, 21));
        picker->setGeometry(18, 0, qMax(e.Width - 18, 40), qMax(e.Height, 21));
        QObject::connect(tick, &QCheckBox::clicked, frame, changed(frame));
        QObject::connect(picker, &QDateTimeEdit::dateTimeChanged, frame, changed(frame));
        hookExit(picker);
        control = frame;
        break;
    }
    case 520:
    case 521:
    case 522:
    case 523:
    case 524: {
        auto *bevel = new QFrame(&container);
        bevel->setFrameShape(e.Type == 520 ? QFrame::Box : (e.Type <= 522 ? QFrame::HLine : QFrame::VLine));
        bevel->setFrameShadow(QFrame::Sunken);
        control = bevel;
        break;
    }
    case 540:
        control = new QGroupBox(e.Caption, &container);
        break;
    case 550: {
        if (!FileExists(e.Caption))
            return nullptr;
        auto *picture = new QLabel(&container);
        picture->setPixmap(QPixmap(e.Caption));
        setTransparent(*picture, e.Transparent);
        picture->adjustSize();
        picture->lower();
        control = picture;
        break;
    }
    default:
        return nullptr;   // 80 and unknown types show nothing
    }
    control->setObjectName(name);
    control->setProperty(typeProperty, e.Type);
    // A data-aware control is bound to its field; one whose field is gone is dropped.
    if (!hooks.SearchPanel && hooks.DataSourceFor && e.Type > 100 && e.Type < 200
        && !BindLayoutControl(*control, e.Type, hooks.DataSourceFor(e.Table), field)) {
        delete control;
        bindFailed = true;
        return nullptr;
    }
    const bool autoSizedLabel = LayoutOptions.LabelAutoSize && (e.Type == 1 || e.Type == 101 || e.Type == 501);
    if (autoSizedLabel) {
        control->adjustSize();
        control->move(e.Left, e.Top);
    } else if (e.Type != 550) {
        control->setGeometry(e.Left, e.Top, e.Width, e.Height);
    } else {
        control->move(e.Left, e.Top);
    }
    const QString hint = e.Type < 500 ? field + (hooks.SearchPanel ? QStringLiteral("|Suche nach ") : QStringLiteral("|Datenfeld ")) + caption
                                      : e.Caption;
    control->setProperty(hintProperty, hint);
    control->setStatusTip(hint.section(QLatin1Char('|'), 1));
    control->show();
    return control;
}
