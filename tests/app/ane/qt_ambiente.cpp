// One offscreen QApplication for this test program: the routines write into
// the main window's memos.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QtAmbiente : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char nome[] = "test_app_ane";
    static char* argv[] = {nome, nullptr};
    aplicacao_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { aplicacao_.reset(); }

 private:
  std::unique_ptr<QApplication> aplicacao_;
};

[[maybe_unused]] auto* const registrado = ::testing::AddGlobalTestEnvironment(new QtAmbiente);

}  // namespace
