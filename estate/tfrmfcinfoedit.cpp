/*
 * Edits a house record across three RecordForm groups: the house box, the contract page and the
 * resident page. A sex combo and a move-in date sit outside those forms. PrepareMode loads the
 * list's current row or empties the inputs, locks what the mode forbids and proposes the mode's
 * status. save checks each form's numbers, gathers values() and passes them with the mode to the
 * house rules, then refreshes the list. Two flags track whether the stored contract date was empty
 * and whether it was changed, so an untouched empty date is written back as loaded. Enter and Tab
 * go through moveOn, which walks the inputs in page order.
 */
#include "estate/tfrmfcinfoedit.h"

#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/inputs/textlimit.h"
#include "app/recordmanager/keypreview.h"
#include "app/recordmanager/recordform.h"
#include "estate/rules/emptydate.h"
#include "estate/rules/houserules.h"
#include "estate/housewindowdefs.h"
#include "estate/tfrmfcinfogl.h"
#include "app/recordmanager/inputs/tickdateedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

using estate::HouseMode;
using estate::HouseModes;

namespace {

// A labelled input placed in front of a page's generated inputs.
QWidget *labelled(const QString &caption, QWidget *input, QWidget *parent)
{
    // The label is the input's buddy, and the stretch keeps the pair at the left of the page.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(9, 0, 9, 0);
    auto *label = new QLabel(caption, row);
    label->setBuddy(input);
    layout->addWidget(label);
    layout->addWidget(input);
    layout->addStretch();
    return row;
}

// Disables a locked input and paints its background in the window colour; unlocking restores the
// normal base colour.
void tint(QWidget *input, bool locked)
{
    input->setEnabled(!locked);
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, QApplication::palette(input).color(locked ? QPalette::Window : QPalette::Base));
    input->setPalette(palette);
}

const QString kTable = QStringLiteral("T_FCinfo");

// The width limit of the sex column, shared by setup and both loading branches.
int sexLimit()
{
    return TextLimit::forColumn(kTable, QStringLiteral("F_FZsex"));
}

}  // namespace

TfrmFCinfoEdit::TfrmFCinfoEdit(TfrmFCinfoGL *list)
    : QDialog(list), m_list(list), m_house(new RecordForm(HouseWindowDefs::houseGroup(), this)),
      m_contract(nullptr), m_resident(nullptr), m_sex(new QComboBox(this)), m_moveIn(new TickDateEdit(this)),
      m_pages(new QTabWidget(this)), m_frame(new EditWindowFrame(this, QStringLiteral("房产住户档案"), list))
{
    setObjectName(QStringLiteral("TfrmFCinfoEdit"));
    setWindowTitle(QStringLiteral("房产住户档案"));

    auto *houseBox = new QGroupBox(QStringLiteral("基本信息"), this);
    houseBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *houseLayout = new QVBoxLayout(houseBox);
    houseLayout->addWidget(m_house);

    auto *contractPage = new QWidget(m_pages);
    contractPage->setObjectName(QStringLiteral("TabSheet1"));
    m_contract = new RecordForm(HouseWindowDefs::contractPage(), contractPage);
    m_sex->setObjectName(QStringLiteral("cbbFZsex"));
    m_sex->setEditable(true);
    TextLimit::apply(m_sex->lineEdit(), sexLimit());
    m_sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    // No sex is selected at first, so the combo shows empty until a record is loaded.
    m_sex->setCurrentIndex(-1);
    m_sex->setMinimumWidth(120);
    auto *contractLayout = new QVBoxLayout(contractPage);
    contractLayout->addWidget(m_contract);
    contractLayout->addWidget(labelled(QStringLiteral("性    别："), m_sex, contractPage));
    m_pages->addTab(contractPage, QStringLiteral(" 合同信息 "));

    auto *residentPage = new QWidget(m_pages);
    residentPage->setObjectName(QStringLiteral("TabSheet2"));
    m_resident = new RecordForm(HouseWindowDefs::residentPage(), residentPage);
    m_moveIn->setObjectName(QStringLiteral("dtpRZdate"));
    auto *residentLayout = new QVBoxLayout(residentPage);
    residentLayout->addWidget(labelled(QStringLiteral("入住日期："), m_moveIn, residentPage));
    residentLayout->addWidget(m_resident);
    m_pages->addTab(residentPage, QStringLiteral(" 住户信息 "));
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    // Continuous adding starts unchecked in this window.
    m_frame->continuousAdd()->setChecked(false);
    m_frame->addBody(houseBox);
    m_frame->addBody(m_pages, 1);

    auto *contractDate = qobject_cast<QDateEdit *>(m_contract->input(QStringLiteral("F_HTdate")));
    // Any change of the contract date marks it touched; LoadFields clears the mark afterwards,
    // since its own setValue can fire this signal.
    connect(contractDate, &QDateEdit::dateChanged, this, [this] { m_contractDateTouched = true; });
    connect(m_frame->okButton(), &QPushButton::clicked, this, &TfrmFCinfoEdit::save);
    connect(m_frame, &EditWindowFrame::navigated, this, [this] { LoadFields(true); });
    // Installed after the frame's keys, so it sees Enter first.
    new KeyPreview(this, [this](QKeyEvent *event) { return moveOn(event); });
}

// Returns true only when it moved the focus itself; any other key or case returns false.
bool TfrmFCinfoEdit::moveOn(QKeyEvent *event)
{
    const bool tab = event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier;
    QWidget *focus = focusWidget();
    // Only a plain Tab or an Enter is handled, and only while some widget holds the focus.
    if ((!tab && !KeyPreview::isEnter(event)) || !focus)
        return false;
    if (!tab && (qobject_cast<QPlainTextEdit *>(focus) || qobject_cast<QTextEdit *>(focus)))
        return false;   // Enter stays inside a memo
    // The house, then the contract page with the sex, then the move-in date
    // and the resident page.
    QList<QPair<QWidget *, int>> stops;
    // Each form adds its inputs in field order with the page that shows them; -1 marks the house
    // group, which sits outside the tabs and needs no page turn.
    const auto add = [&stops](const RecordForm *form, int page) {
        for (const FieldDef &f : form->fields())
            stops.append({form->input(f.column), page});
    };
    add(m_house, -1);
    add(m_contract, 0);
    stops.append({m_sex, 0});
    stops.append({m_moveIn, 1});
    add(m_resident, 1);
    int at = -1;
    // The current stop is the first whose input is the focused widget or contains it; if none
    // matches, the key is passed on.
    for (int i = 0; i < stops.size() && at < 0; ++i)
        if (stops.at(i).first && (stops.at(i).first == focus || stops.at(i).first->isAncestorOf(focus)))
            at = i;
    if (at < 0)
        return false;
    // An input made of several (a date with its tick box) takes the focus in its first part.
    const auto focusable = [](QWidget *input) -> QWidget * {
        if (!input || !input->isEnabled())
            return nullptr;
        if (input->focusPolicy() & Qt::TabFocus)
            return input;
        for (QWidget *part : input->findChildren<QWidget *>())
            if (part->isEnabled() && (part->focusPolicy() & Qt::TabFocus))
                return part;
        return nullptr;
    };
    // Disabled or unfocusable stops are skipped; the page of the next stop is shown before it
    // takes the focus.
    for (int i = at + 1; i < stops.size(); ++i) {
        QWidget *next = focusable(stops.at(i).first);
        if (!next)
            continue;
        if (stops.at(i).second >= 0)
            m_pages->setCurrentIndex(stops.at(i).second);
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Past the last input the focus lands on the OK button, and the key is still consumed.
    m_frame->okButton()->setFocus(Qt::TabFocusReason);
    return true;
}

TfrmFCinfoEdit::~TfrmFCinfoEdit() = default;

void TfrmFCinfoEdit::PrepareMode(HouseMode mode)
{
    m_mode = mode;
    setWindowTitle(HouseModes::caption(mode));
    m_frame->showRowParts(HouseModes::showsContinuousAdd(mode), HouseModes::showsNavigator(mode));
    // Loading comes first so that locking and the status proposal act on the loaded values; new
    // mode empties everything.
    LoadFields(mode != HouseMode::New);
    lockInputs();
    const QString stored = m_house->text(QStringLiteral("F_curStatus"));
    // The status shown is the one HouseModes gives for the mode and the stored status, replacing
    // the loaded text.
    m_house->setValue(QStringLiteral("F_curStatus"), HouseModes::statusAtOpening(mode, stored));
    // Move-in opens on the resident page.
    if (mode == HouseMode::MoveIn)
        m_pages->setCurrentIndex(1);
    m_house->input(QStringLiteral("F_XQname"))->setFocus();
}

int TfrmFCinfoEdit::OpenInMode(HouseMode mode)
{
    PrepareMode(mode);
    return exec();
}

void TfrmFCinfoEdit::lockInputs()
{
    const bool houseLocked = HouseModes::locksHouseGroup(m_mode);
    const bool contractLocked = HouseModes::locksContractPage(m_mode);
    // House and contract inputs are locked all together according to the mode; the resident page
    // is not locked here, and the sex combo follows the contract page.
    for (const FieldDef &f : m_house->fields())
        m_house->setReadOnly(f.column, houseLocked);
    for (const FieldDef &f : m_contract->fields())
        m_contract->setReadOnly(f.column, contractLocked);
    tint(m_sex, contractLocked);
}

void TfrmFCinfoEdit::LoadFields(bool fromRecord)
{
    const QDate today = QDate::currentDate();
    if (fromRecord) {
        const auto valueOf = [this](const QString &column) { return m_list->currentValue(column); };
        m_house->loadRecord(valueOf);
        m_contract->loadRecord(valueOf);
        m_resident->loadRecord(valueOf);
        m_sex->setCurrentIndex(-1);
        TextLimit::show(m_sex->lineEdit(), valueOf(QStringLiteral("F_FZsex")).toString(), sexLimit());
        const QVariant contractDate = valueOf(QStringLiteral("F_HTdate"));
        // An empty stored contract date is remembered and shown as today; the flag lets values()
        // write the stored value back if the date stays untouched.
        m_contractDateWasNone = estate::EmptyDate::isNone(contractDate);
        m_contract->setValue(QStringLiteral("F_HTdate"),
                             m_contractDateWasNone ? today : estate::EmptyDate::fromStored(contractDate));
        const QDate moveIn = estate::EmptyDate::fromStored(valueOf(QStringLiteral("F_RZdate")));
        const bool hasMoveIn = !estate::EmptyDate::isNone(moveIn);
        // The move-in date is ticked only when one is stored; otherwise today is shown unticked.
        m_moveIn->set(hasMoveIn ? moveIn : today, hasMoveIn);
    } else {
        m_house->clearInputs(false);
        m_contract->clearInputs(false);
        m_resident->clearInputs(false);
        m_sex->setCurrentIndex(-1);
        TextLimit::show(m_sex->lineEdit(), QString(), sexLimit());
        m_contract->setValue(QStringLiteral("F_HTdate"), today);
        m_moveIn->set(today, false);
        // A new record has no stored contract date to keep.
        m_contractDateWasNone = false;
    }
    // Cleared last because the setValue calls above may already have marked the date touched.
    m_contractDateTouched = false;
}

QVariantMap TfrmFCinfoEdit::values() const
{
    QVariantMap v;
    // Forms are merged in order, so a column in a later form replaces one from an earlier form;
    // sex and the two dates are inserted afterwards and override any form value.
    for (const RecordForm *form : {m_house, m_contract, m_resident}) {
        for (const auto &pair : form->savedValues())
            v.insert(pair.first, pair.second);
    }
    v.insert(QStringLiteral("F_FZsex"), m_sex->currentText());
    // The house rules pick the date to store from the mode, the two flags and the shown date.
    const QDate contractDate = estate::HouseRules::contractDateToStore(
        m_mode, m_contractDateWasNone, m_contractDateTouched, m_contract->value(QStringLiteral("F_HTdate")).toDate());
    // A contract date left empty stays exactly as it was stored (NULL, an
    // old marker or an unreadable text), not rewritten as another marker.
    const bool keptEmpty = m_contractDateWasNone && !m_contractDateTouched && contractDate == estate::EmptyDate::none();
    v.insert(QStringLiteral("F_HTdate"),
             keptEmpty ? m_contract->loadedValue(QStringLiteral("F_HTdate")) : QVariant(contractDate));
    // An unticked move-in date is written as a null date.
    v.insert(QStringLiteral("F_RZdate"), m_moveIn->isTicked() ? m_moveIn->date() : QDate());
    return v;
}

bool TfrmFCinfoEdit::save()
{
    // A number that does not read as one is refused on its own page.
    const QList<QPair<RecordForm *, int>> forms = {{m_house, -1}, {m_contract, 0}, {m_resident, 1}};
    // Forms are checked house, contract, resident; the first with an unreadable number has its
    // page shown and its own report raised, and nothing is saved.
    for (const auto &[form, page] : forms) {
        if (form->firstUnreadable().isEmpty())
            continue;
        if (page >= 0)
            m_pages->setCurrentIndex(page);
        form->checkReadable();
        return false;
    }
    const bool updates = !HouseModes::inserts(m_mode);
    // Modes that insert pass id 0.
    const int editedId = updates ? m_list->currentValue(QStringLiteral("F_ID")).toInt() : 0;
    const RuleOutcome outcome = estate::HouseRules(dmData().ADOcnn()).save(m_mode, values(), editedId);
    if (!outcome.isDone()) {
        ShowMess(outcome.message, outcome.kind);
        // The rules name the input to focus by object name; if it is found it takes the focus, and
        // a line input also has its text selected.
        if (QWidget *input = findChild<QWidget *>(outcome.focus)) {
            input->setFocus();
            if (auto *line = qobject_cast<QLineEdit *>(input))
                line->selectAll();
        }
        return false;
    }

    m_list->reopenHouses();
    // A changed house is found again by its id; every other mode moves to the last row.
    if (m_mode == HouseMode::Change)
        m_list->locateId(editedId);
    else
        m_list->goToLastRow();

    // With continuous adding the inputs are emptied for the next house and the focus returns to
    // the area input.
    const bool staysOpen = m_frame->keepsAdding();
    if (staysOpen) {
        LoadFields(false);
        m_house->input(QStringLiteral("F_XQname"))->setFocus();
    }
    // A new building shows in the tree at once.
    if (m_list->hasHouseIn(m_house->text(QStringLiteral("F_XQname")), m_house->text(QStringLiteral("F_LDcode"))))
        m_list->BuildAreaTree();
    // Closing comes last, after the tree check above has run.
    if (!staysOpen)
        accept();
    return true;
}
