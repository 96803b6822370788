// orlixpde-print [FILE]: prints FILE to a CUPS queue with the Orlix panel
// shown at once, for applications that do not host the panel themselves.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "ui/print_app_window.h"
#include "ui/qt_translations.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("orlixpde-print");
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Prints FILE to a CUPS queue; for an Orlix queue the panel's options are shown at once\n"
      "and travel with the job. Without FILE the panel can be looked at, nothing printed.");
  parser.addHelpOption();
  parser.addPositionalArgument("FILE", "the document to print (PDF, PostScript, text, ...)");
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
