/*
 * Shows a ChoiceList as a read-only Qt table in a modal dialog where one whole row can be
 * selected. It returns the index of the current row when the dialog is accepted.
 */
#include "platform/ui/choice_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quenlo::platform {

int RunChoiceDialog(const ChoiceList& list) {
  // Returning before building anything means an empty list never opens a window.
  if (list.rows.empty()) return -1;
  QDialog dialog;
  dialog.setWindowTitle(QString::fromStdString(list.title));
  // The table, buttons and label are parented to the dialog, so they are destroyed with it when
  // the function returns.
  auto* table = new QTableWidget(static_cast<int>(list.rows.size()),
                                 static_cast<int>(list.columns.size()), &dialog);
  QStringList headers;
  for (const std::string& column : list.columns) headers << QString::fromStdString(column);
  table->setHorizontalHeaderLabels(headers);
  for (int r = 0; r < table->rowCount(); ++r) {
    const auto& row = list.rows[static_cast<std::size_t>(r)];
    // A row with fewer cells than there are columns leaves the rest blank. Cells beyond the column
    // count are dropped.
    for (int c = 0; c < table->columnCount() && c < static_cast<int>(row.size()); ++c)
      table->setItem(r, c, new QTableWidgetItem(QString::fromStdString(row[static_cast<std::size_t>(c)])));
  }
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->horizontalHeader()->setStretchLastSection(true);
  table->resizeColumnsToContents();
  // Row 0 starts selected, so pressing OK straight away picks the first row.
  table->selectRow(0);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double-click accepts just as OK does, and the result comes from currentRow.
  QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);

  auto* layout = new QVBoxLayout(&dialog);
  if (!list.prompt.empty()) layout->addWidget(new QLabel(QString::fromStdString(list.prompt), &dialog));
  layout->addWidget(table);
  layout->addWidget(buttons);
  dialog.resize(640, 320);

  // Cancel, Escape or closing the window rejects the dialog and gives -1.
  if (dialog.exec() != QDialog::Accepted) return -1;
  return table->currentRow();
}

}  // namespace quenlo::platform
