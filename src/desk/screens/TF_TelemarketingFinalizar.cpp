#include "desk/screens/TF_TelemarketingFinalizar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_TelemarketingFinalizar::TF_TelemarketingFinalizar(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_TelemarketingFinalizar"));
    setWindowTitle(QStringLiteral("Finalizar Atendimento"));
    lblTipo = new QLabel(QStringLiteral("Tipo"), this);
    cbxTipo = new QComboBox(this);
    cbxTipo->addItems({QStringLiteral("Ativo"), QStringLiteral("Passivo")});
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    auto *cancel = new QPushButton(QStringLiteral("&Cancela"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lblTipo);
    lay->addWidget(cbxTipo);
    lay->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
