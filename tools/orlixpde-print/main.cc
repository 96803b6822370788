// orlixpde-print [FILE]: prints FILE to a CUPS queue with the Orlix panel
// shown at once, for applications that do not host the panel themselves.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/print_app_window.h"
#include "ui/qt_translations.h"

namespace {

void Describe(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Prints FILE to a CUPS queue; for an Orlix queue the panel's options are shown at once\n"
      "and travel with the job. Without FILE the panel can be looked at, nothing printed.");
  parser.addHelpOption();
  parser.addPositionalArgument("FILE", "the document to print (PDF, PostScript, text, ...)");
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    for (const char* option : {"-h", "--help", "-?", "--help-all"})
      if (std::strcmp(argv[i], option) == 0) return true;
  return false;
}

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
  if (AsksForHelp(argc, argv)) {
    // The help needs no window system.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("orlixpde-print");
    QCommandLineParser parser;
    Describe(parser);
    parser.process(app);  // prints the help and exits
    return 0;
  }
  if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "orlixpde-print: no display to show the print window on (DISPLAY and WAYLAND_DISPLAY are not set);\n"
                 "to print from a terminal use: orlixpde print -d QUEUE FILE\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("orlixpde-print");
  QCommandLineParser parser;
  Describe(parser);
  parser.process(app);
  // After the options: --help stays English, the windows speak the user's
  // language.
  orlix::ui::InstallQtTranslations();
  const QStringList args = parser.positionalArguments();
  if (args.size() > 1) {
    std::fprintf(stderr, "orlixpde-print: one file at most\n");
    return 2;
  }
  orlix::ui::PrintAppWindow window(args.isEmpty() ? QString() : args.front());
  window.show();
  return app.exec();
}
