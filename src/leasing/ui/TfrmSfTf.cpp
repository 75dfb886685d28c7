/*
 * Builds and runs the modal settlement sheet for one check-out. The constructor reopens the shared
 * DM->cdsTf, appends one record for the CheckOut to fill, and binds read-only and editable boxes
 * to its fields through a DataBinder. Leaving an editable box hands that box's field to
 * CheckOut::LeaveBox. "确定" runs confirm(), where CheckOut::Confirm decides between printing and
 * accepting, opening the payment window, or leaving the sheet as typed. done() cancels a record
 * that is still being inserted.
 */
#include "leasing/ui/TfrmSfTf.h"

#include "app/ui/TfrmHelp.h"
#include "app/ui/TfrmMain.h"
#include "app/ui/WindowRegistry.h"
#include "data/Dataset.h"
#include "data/Guarded.h"
#include "data/TDM.h"
#include "data/TclassAllClass.h"
#include "data/ui/DataBinder.h"
#include "reports/DatasetReportData.h"
#include "reports/ui/PrintTemplate.h"
#include "services/ui/TclassFormBase.h"

#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSfTf::TfrmSfTf(std::shared_ptr<CheckOut> checkOut, QWidget* parent)
    : QDialog(parent), m_checkOut(std::move(checkOut)) {
    setObjectName(QStringLiteral("TfrmSfTf"));
    setWindowTitle(QStringLiteral("退房处理"));
    const RuntimeSettings& rs = RuntimeSettings::instance();

    // The shared check-out dataset, empty, with the one new record of this sheet.
    m_ds = DM->cdsTf;
    // The order matters: FillRecord writes into the row that append() has just added to the
    // freshly opened dataset.
    guarded([this] {
        AllClasses().dataType.OpenSql(QStringLiteral("select * from tf where id=0"), *m_ds);
        m_ds->append();
        m_checkOut->FillRecord(*m_ds);
    });
    m_binder = new DataBinder(m_ds, this);

    auto* root = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    root->addLayout(body);

    auto* info = new QGroupBox(QStringLiteral("收费信息框"), this);
    auto* infoForm = new QFormLayout(info);
    addBox(infoForm, QStringLiteral("房号："), QStringLiteral("fw_code"), true);
    addBox(infoForm, QStringLiteral("联系人："), QStringLiteral("lxr"), true);
    addBox(infoForm, QStringLiteral("收费类型："), QStringLiteral("jzlx"), true);
    addBox(infoForm, QStringLiteral("每月房租："), QStringLiteral("fwzj"), true);
    // The refund amount is drawn bold to set it apart from the other boxes.
    QLineEdit* amount = addBox(infoForm, QStringLiteral("财务退还金额："), QStringLiteral("tfje"));
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    m_tfdate = new QDateEdit(info);
    m_tfdate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_tfdate->setCalendarPopup(true);
    // The date edit is filtered only so that Enter moves to the next box. It is not in m_fieldOf,
    // so leaving it runs no LeaveBox.
    m_tfdate->installEventFilter(this);
    m_binder->bind(m_tfdate, QStringLiteral("tfdate"));
    infoForm->addRow(QStringLiteral("退房日期："), m_tfdate);
    // The captions of the usage boxes take their prefix from RuntimeSettings, so they follow the
    // configured meter names.
    addBox(infoForm, rs.ls + QStringLiteral("用量："), QStringLiteral("lsyl1"));
    addBox(infoForm, rs.db + QStringLiteral("用量："), QStringLiteral("ydl1"));
    body->addWidget(info);

    auto* fees = new QGroupBox(QStringLiteral("费用框"), this);
    auto* feeForm = new QFormLayout(fees);
    addBox(feeForm, QStringLiteral("应退押金："), QStringLiteral("yj"));
    QLineEdit* rent = addBox(feeForm, QStringLiteral("应收房租："), QStringLiteral("thfz"));
    addBox(feeForm, rs.ls + QStringLiteral("费用："), QStringLiteral("lsfy"));
    addBox(feeForm, rs.db + QStringLiteral("费用："), QStringLiteral("ydfy"));
    addBox(feeForm, rs.field0 + QStringLiteral("："), QStringLiteral("dsf"));
    addBox(feeForm, rs.field01 + QStringLiteral("："), QStringLiteral("swf"));
    addBox(feeForm, rs.field1 + QStringLiteral("："), QStringLiteral("field1"));
    addBox(feeForm, rs.field2 + QStringLiteral("："), QStringLiteral("field2"));
    body->addWidget(fees);

    auto* buttons = new QHBoxLayout;
    auto* help = new QPushButton(QIcon(QStringLiteral(":/icons/help.svg")),
                                 QStringLiteral("点击这里,查看帮助"), this);
    help->setFlat(true);
    help->setAutoDefault(false);
    help->setFocusPolicy(Qt::NoFocus);
    connect(help, &QPushButton::clicked, this, [this] {
        TclassFormBase::ShowFormModal(new TfrmHelp(QStringLiteral("退房处理"), this));
    });
    buttons->addWidget(help);
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, [this] { guarded([this] { confirm(); }); });
    buttons->addWidget(m_ok);
    root->addLayout(buttons);

    // One refresh after every bind puts the record's values into all the boxes at once.
    m_binder->refresh();
    // Typing starts in the rent-due box, not in the deposit box above it.
    rent->setFocus();
}

TfrmSfTf::~TfrmSfTf() = default;

QLineEdit* TfrmSfTf::addBox(QFormLayout* form, const QString& caption, const QString& field,
                            bool readOnly) {
    auto* box = new QLineEdit(form->parentWidget());
    box->setReadOnly(readOnly);
    // Read-only boxes take no focus, so Enter-to-next skips them. They are also kept out of
    // m_fieldOf, so LeaveBox never runs for them.
    if (readOnly) {
        box->setFocusPolicy(Qt::NoFocus);
        // Shown, not typed: the look of a label with the frame of a box.
        box->setStyleSheet(QStringLiteral("QLineEdit { background: palette(window); }"));
    } else {
        box->setAlignment(Qt::AlignRight);
        box->installEventFilter(this);
        m_fieldOf.insert(box, field);
    }
    m_binder->bind(box, field);
    // Every box, read-only or not, can be found by its field through box(). A second box on the
    // same field would replace the first one here.
    m_boxes.insert(field, box);
    form->addRow(caption, box);
    return box;
}

bool TfrmSfTf::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            // Plain Enter moves to the next focusable box and is consumed, so the dialog never
            // sees it.
            focusNextChild();
            return true;
        }
    }
    // Only editable boxes are in m_fieldOf. Once the record has left Insert state, leaving a box
    // does nothing. LeaveBox's result is ignored here.
    if (event->type() == QEvent::FocusOut && m_fieldOf.contains(watched)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only when the operator leaves the box, not when another window comes up.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            m_ds->state() == Dataset::State::Insert)
            guarded([&] { CheckOut::LeaveBox(*m_ds, m_fieldOf.value(watched)); });
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSfTf::confirm() {
    // Once the record is no longer being inserted, for example after a successful confirm,
    // pressing "确定" again does nothing.
    if (m_ds->state() != Dataset::State::Insert)
        return;
    // A box being typed in counts as left.
    if (QWidget* w = focusWidget(); w && m_fieldOf.contains(w))
        if (!CheckOut::LeaveBox(*m_ds, m_fieldOf.value(w)))
            return;
    switch (m_checkOut->Confirm(*m_ds)) {
    case CheckOut::Outcome::Done:
        // Printing happens before accept(), while m_ds still holds the record whose id print()
        // loads.
        if (CheckOutSheet::printsAtOnce())
            print();
        accept();
        return;
    case CheckOut::Outcome::UnpaidBills:
        openPayment();
        return;
    case CheckOut::Outcome::Refused:
    case CheckOut::Outcome::Failed:
        return; // the sheet stays as typed
    }
}

void TfrmSfTf::openPayment() {
    // The payment window for this room; the sheet stays open and is confirmed again after.
    const WindowFactory factory = WindowRegistry::windowFor(28);
    TfrmMain* main = TfrmMain::instance();
    if (!factory || !main)
        return; // the operator has been told of the unpaid bills
    RuntimeSettings& s = RuntimeSettings::instance();
    // Both settings are switched to the payment window while it is built and shown, then restored.
    // For example, formKind 5 with previous 3 becomes 28 with previous 5, then goes back to 5 and
    // 3.
    const int kind = s.formKind;
    const int previous = s.previousFormKind;
    s.previousFormKind = kind;
    s.formKind = 28;
    if (QWidget* window = factory(*main)) {
        // A payment window that can show one room takes its code.
        if (window->metaObject()->indexOfMethod("setRoomCode(QString)") >= 0)
            QMetaObject::invokeMethod(window, "setRoomCode",
                                      Q_ARG(QString, m_checkOut->room().code));
        TclassFormBase::ShowFormModal(window, QStringLiteral("租户交钱"));
    }
    // The settings are restored only after ShowFormModal returns.
    s.formKind = kind;
    s.previousFormKind = previous;
}

void TfrmSfTf::print() {
    // A separate dataset on the same connection, so loading the print record leaves m_ds and its
    // bound boxes untouched.
    Dataset printDs(&DM->connection());
    if (CheckOutSheet::LoadPrintRecord(printDs, m_ds->value(QStringLiteral("id")).toString()))
        PrintTemplate(CheckOutSheet::templateName(), DatasetReportData(printDs),
                      CheckOutSheet::texts());
}

void TfrmSfTf::done(int result) {
    // A sheet closed without "确定" leaves nothing behind in the shared dataset.
    if (m_ds && m_ds->state() == Dataset::State::Insert)
        m_ds->cancel();
    QDialog::done(result);
}
