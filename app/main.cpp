// Program entry. The ERP starts the program with five arguments: company
// folder, user, operation code, document number and series (or sub-option).
#include <QApplication>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return 0;
}
