/*
 * Lets the user pick a printer, one of seven paper sizes and the page orientation for the QPrinter
 * the caller passes by reference. The constructor fills the controls from that printer's current
 * settings, and only accept writes them back, so Cancel leaves the printer as it was. The printer
 * is held as a reference and must outlive the dialog.
 */
#include "dialogs/print_setup_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QVBoxLayout>

namespace studio {

CPrintSetupDlg::CPrintSetupDlg(QPrinter& printer, QWidget* parent)
    : QDialog(parent), printer_(printer), printers_(new QComboBox(this)), paper_(new QComboBox(this)) {
  setWindowTitle(QStringLiteral("Print Setup"));
  printers_->setObjectName(QStringLiteral("printer"));
  paper_->setObjectName(QStringLiteral("paper"));

  printers_->addItems(QPrinterInfo::availablePrinterNames());
  // Without a printer, printing writes a PDF file: there is nothing to choose here.
  printers_->setEnabled(printers_->count() > 0);
  // A printer with no name set takes the system default. When that name is not in the list either,
  // the combo box stays on its first entry.
  const QString current = printer.printerName().isEmpty() ? QPrinterInfo::defaultPrinterName() : printer.printerName();
  if (const int at = printers_->findText(current); at >= 0) printers_->setCurrentIndex(at);

  for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::Letter, QPageSize::Legal, QPageSize::A3, QPageSize::A5,
                                   QPageSize::B5, QPageSize::Executive})
    paper_->addItem(QPageSize::name(id), static_cast<int>(id));
  // Each entry's data is its PageSizeId as an int. A printer on Letter selects entry 1. A printer
  // on a size not offered, say B4, finds -1 and leaves A4 selected, which OK then writes back.
  const int size = paper_->findData(static_cast<int>(printer.pageLayout().pageSize().id()));
  if (size >= 0) paper_->setCurrentIndex(size);

  auto* orientation = new QGroupBox(QStringLiteral("Orientation"), this);
  portrait_ = new QRadioButton(QStringLiteral("P&ortrait"), orientation);
  landscape_ = new QRadioButton(QStringLiteral("L&andscape"), orientation);
  (printer.pageLayout().orientation() == QPageLayout::Landscape ? landscape_ : portrait_)->setChecked(true);
  auto* turn = new QHBoxLayout(orientation);
  turn->addWidget(portrait_);
  turn->addWidget(landscape_);

  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&Printer:"), printers_);
  fields->addRow(QStringLiteral("Si&ze:"), paper_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(orientation);
  layout->addWidget(buttons);
}

void CPrintSetupDlg::accept() {
  // With no printer listed, the printer's name is left as it was.
  if (printers_->count() > 0) printer_.setPrinterName(printers_->currentText());
  printer_.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(paper_->currentData().toInt())));
  printer_.setPageOrientation(landscape_->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait);
  QDialog::accept();
}

}  // namespace studio
