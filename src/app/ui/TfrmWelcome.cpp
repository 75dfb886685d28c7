/*
 * Builds the about dialog: a 64-pixel program icon on the left, and beside it the name in an
 * enlarged bold font, the application version, a one-line purpose and a group box of supplier
 * details read from the RuntimeSettings singleton, above a single 确定 button.
 */
#include "app/ui/TfrmWelcome.h"

#include "data/RuntimeSettings.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

TfrmWelcome::TfrmWelcome(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("关于..."));

    auto* logo = new QLabel;
    logo->setPixmap(QIcon(QStringLiteral(":/icons/app.svg")).pixmap(64, 64));
    logo->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Quillory"));
    QFont big = name->font();
    // Scales the label's own point size, so a 9 pt default font becomes 16.2 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    name->setFont(big);
    auto* version = new QLabel(QStringLiteral("版本 ") + QCoreApplication::applicationVersion());
    version->setObjectName(QStringLiteral("versionLabel"));
    auto* purpose =
        new QLabel(QStringLiteral("房屋出租管理：房屋、租户、入住、抄表、收费、退房与帐务。"));
    purpose->setWordWrap(true);

    const RuntimeSettings& s = RuntimeSettings::instance();
    auto* supplier = new QGroupBox(QStringLiteral("供应商"));
    auto* rows = new QFormLayout(supplier);
    const QList<QPair<QString, QString>> details = {
        {QStringLiteral("公司："), s.supplierComp},      {QStringLiteral("电话："), s.supplierTel},
        {QStringLiteral("电子邮件："), s.supplierEmail}, {QStringLiteral("网址："), s.supplierWww},
        {QStringLiteral("手机："), s.supplierSj},
    };
    // Only supplier values that are not empty get a row, in the order of the list, so a blank
    // phone leaves no empty 电话 line.
    for (const auto& [label, value] : details) {
        if (value.isEmpty())
            continue;
        auto* text = new QLabel(value);
        // Makes the value selectable so the operator can copy a phone number or address out of the
        // dialog.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addRow(label, text);
    }
    // When all five values are empty, one placeholder row is shown so the group box is not left
    // blank.
    if (rows->rowCount() == 0)
        rows->addRow(new QLabel(QStringLiteral("（未填写供应商信息）")));

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addWidget(purpose);
    text->addSpacing(6);
    text->addWidget(supplier);

    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(logo);
    // Stretch 1 gives any extra width to the text column, while the logo keeps its own size.
    top->addLayout(text, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}
