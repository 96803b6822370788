// CupsOptionsView: the options of a queue whose PPD is not one of ours, as
// libcups reads the PPD (its translations for the user's language): one
// group box per PPD group, a pop-up menu per choice list, a check box per
// Boolean. Choices that the PPD's constraints forbid next to the current
// ones are greyed as the user acts. The page size is left to the print
// window's own Paper list; the job carries what the user changed.
#pragma once

#include <QScrollArea>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ppd_file_s;
class QComboBox;
class QCheckBox;

namespace orlix::ui {

class CupsOptionsView : public QScrollArea {
  Q_OBJECT
 public:
  // Reads the PPD at `ppdPath`; isValid() tells whether libcups could.
  explicit CupsOptionsView(const std::string& ppdPath, QWidget* parent = nullptr);
  ~CupsOptionsView() override;

  bool isValid() const { return ppd_ != nullptr; }
  // The PPD's page sizes (keyword, translated name) and the default's index
  // (-1 without a PageSize option).
  std::vector<std::pair<std::string, QString>> pageSizes(int* defaultIndex) const;
  // The options whose choice differs from the PPD's default, as job options
  // (keyword, choice).
  std::vector<std::pair<std::string, std::string>> changedOptions() const;
  // The widget of option `keyword` ("Duplex"), or null.
  QWidget* widgetFor(const std::string& keyword) const;

 private:
  void Build();
  void Choose(const std::string& keyword, const std::string& choice);
  void ApplyConstraints();

  struct PpdCloser {
    void operator()(ppd_file_s* ppd) const;
  };
  std::unique_ptr<ppd_file_s, PpdCloser> ppd_;
  std::map<std::string, QWidget*> widgets_;
};

}  // namespace orlix::ui
