/*
 * Shows the options of a queue's PPD as a scrolling form: one group box per PPD group or subgroup,
 * with a check box for each boolean option and a list for each other option. The constructor opens
 * the PPD, localizes it and marks its defaults, and only then builds the widgets. Every user
 * choice is marked in the PPD, and ApplyConstraints then greys each choice that would add
 * conflicts. The PPD's marked state is shared by all methods: pageSizes reads the page sizes,
 * changedOptions reports the options whose marked choice differs from the PPD default, and
 * widgetFor finds the widget of a keyword.
 */
#include "ui/cups_options_view.h"

#include <cups/cups.h>
#include <cups/ppd.h>

// libcups 2.4 marks its PPD API deprecated; a queue's PPD is still what
// describes its options.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <cstring>

#include "ui/ui_text.h"

namespace orlix::ui {

namespace {

// The size keywords the print window chooses through its Paper list.
bool IsPaperOption(const char* keyword) {
  // These are left out of the form because the size is chosen elsewhere.
  return std::strcmp(keyword, "PageSize") == 0 || std::strcmp(keyword, "PageRegion") == 0;
}

QString TextOf(const char* text, const char* keyword) {
  // A null or empty text falls back to the keyword, so every widget has a label.
  return QString::fromUtf8(text != nullptr && text[0] != '\0' ? text : keyword);
}

}  // namespace

void CupsOptionsView::PpdCloser::operator()(ppd_file_s* ppd) const { ppdClose(ppd); }

CupsOptionsView::CupsOptionsView(const std::string& ppdPath, QWidget* parent) : QScrollArea(parent) {
  setObjectName("cupsOptionsView");
  setWidgetResizable(true);
  // An empty path or a PPD that cannot be opened leaves the view empty, with no widget and no
  // options.
  if (!ppdPath.empty()) ppd_.reset(ppdOpenFile(ppdPath.c_str()));
  if (!ppd_) return;
  ppdLocalize(ppd_.get());
  // Marking the defaults first means every option starts with a marked choice, which Build and
  // ApplyConstraints read.
  ppdMarkDefaults(ppd_.get());
  Build();
}

CupsOptionsView::~CupsOptionsView() = default;

void CupsOptionsView::Build() {
  auto* document = new QWidget;
  auto* layout = new QVBoxLayout(document);
  ppd_file_t* ppd = ppd_.get();
  auto addGroup = [&](ppd_group_t* group) {
    auto* box = new QGroupBox(Literal(TextOf(group->text, group->name)), document);
    auto* form = new QFormLayout(box);
    for (int i = 0; i < group->num_options; ++i) {
      ppd_option_t* option = &group->options[i];
      // Options with no choices have nothing to pick and get no widget.
      if (IsPaperOption(option->keyword) || option->num_choices == 0) continue;
      const std::string keyword = option->keyword;
      ppd_choice_t* marked = ppdFindMarkedChoice(ppd, option->keyword);
      QWidget* widget = nullptr;
      if (option->ui == PPD_UI_BOOLEAN) {
        auto* check = new QCheckBox(Literal(TextOf(option->text, option->keyword)), box);
        // A boolean starts checked only when its marked choice is exactly "True".
        check->setChecked(marked != nullptr && std::strcmp(marked->choice, "True") == 0);
        // The keyword is captured by value because the option pointer is not kept past Build.
        connect(check, &QCheckBox::clicked, this, [this, keyword](bool on) { Choose(keyword, on ? "True" : "False"); });
        form->addRow(check);
        widget = check;
      } else {
        auto* combo = new QComboBox(box);
        for (int c = 0; c < option->num_choices; ++c) {
          combo->addItem(Literal(TextOf(option->choices[c].text, option->choices[c].choice)),
                         QString::fromUtf8(option->choices[c].choice));
          if (marked == &option->choices[c]) combo->setCurrentIndex(c);
        }
        connect(combo, &QComboBox::activated, this, [this, keyword, combo](int index) {
          Choose(keyword, combo->itemData(index).toString().toStdString());
        });
        form->addRow(Literal(TextOf(option->text, option->keyword) + ":"), combo);
        widget = combo;
      }
      widget->setObjectName(QString::fromStdString(keyword));
      widgets_[keyword] = widget;
    }
    // A group whose options were all skipped has no rows and is deleted instead of shown empty.
    if (form->rowCount() > 0)
      layout->addWidget(box);
    else
      delete box;
  };
  for (int g = 0; g < ppd->num_groups; ++g) {
    addGroup(&ppd->groups[g]);
    for (int s = 0; s < ppd->groups[g].num_subgroups; ++s) addGroup(&ppd->groups[g].subgroups[s]);
  }
  layout->addStretch();
  setWidget(document);
  // Runs once after building so the defaults are greyed correctly before any click.
  ApplyConstraints();
}

void CupsOptionsView::Choose(const std::string& keyword, const std::string& choice) {
  ppdMarkOption(ppd_.get(), keyword.c_str(), choice.c_str());
  ApplyConstraints();
}

// A choice is greyed when marking it would add conflicts to those of the
// current choices (the chosen item never is).
void CupsOptionsView::ApplyConstraints() {
  ppd_file_t* ppd = ppd_.get();
  // The conflict count of the current choices is the baseline; only choices that raise it are
  // greyed. Example: with a base of 1, a choice that makes the count 2 is greyed, while one that
  // keeps it at 1 stays enabled.
  const int base = ppdConflicts(ppd);
  for (const auto& [keyword, widget] : widgets_) {
    ppd_option_t* option = ppdFindOption(ppd, keyword.c_str());
    ppd_choice_t* marked = option ? ppdFindMarkedChoice(ppd, keyword.c_str()) : nullptr;
    // Marking a choice of a multiple-choice list adds to it: not tried.
    if (!option || !marked || option->ui == PPD_UI_PICKMANY) continue;
    const std::string current = marked->choice;
    const char* name = keyword.c_str();
    auto conflictsWith = [&](const char* choice) {
      // Each trial marks the choice, counts the conflicts and then marks the previous choice
      // again, so the PPD's state is unchanged afterwards.
      ppdMarkOption(ppd, name, choice);
      const bool more = ppdConflicts(ppd) > base;
      ppdMarkOption(ppd, name, current.c_str());
      return more;
    };
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
      auto* items = qobject_cast<QStandardItemModel*>(combo->model());
      for (int c = 0; items && c < option->num_choices && c < items->rowCount(); ++c) {
        const bool chosen = current == option->choices[c].choice;
        // The list is brought back in line with the marked choice when they differ.
        if (chosen && combo->currentIndex() != c) combo->setCurrentIndex(c);
        items->item(c)->setEnabled(chosen || !conflictsWith(option->choices[c].choice));
      }
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
      const bool on = current == "True";
      check->setChecked(on);
      // For a check box only the opposite value is tried; the box is greyed when switching it
      // would add conflicts.
      check->setEnabled(!conflictsWith(on ? "False" : "True"));
    }
  }
}

std::vector<std::pair<std::string, QString>> CupsOptionsView::pageSizes(int* defaultIndex) const {
  std::vector<std::pair<std::string, QString>> sizes;
  if (defaultIndex) *defaultIndex = -1;
  ppd_option_t* option = ppd_ ? ppdFindOption(ppd_.get(), "PageSize") : nullptr;
  if (!option) return sizes;
  for (int c = 0; c < option->num_choices; ++c) {
    const ppd_choice_t& choice = option->choices[c];
    if (std::strcmp(choice.choice, "Custom") == 0) continue;
    // The default index counts only entries kept in the list, with Custom skipped. Example:
    // Letter, Custom, A4 with A4 as the default gives two entries and index 1. It stays -1 when
    // there is no PPD or no PageSize.
    if (defaultIndex && std::strcmp(choice.choice, option->defchoice) == 0) *defaultIndex = static_cast<int>(sizes.size());
    sizes.emplace_back(choice.choice, TextOf(choice.text, choice.choice));
  }
  return sizes;
}

std::vector<std::pair<std::string, std::string>> CupsOptionsView::changedOptions() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (!ppd_) return out;
  for (const auto& [keyword, widget] : widgets_) {
    (void)widget;
    ppd_option_t* option = ppdFindOption(ppd_.get(), keyword.c_str());
    ppd_choice_t* marked = ppdFindMarkedChoice(ppd_.get(), keyword.c_str());
    // Only keywords with a widget are looked at, so paper sizes and options without choices are
    // never reported.
    if (option && marked && std::strcmp(marked->choice, option->defchoice) != 0) out.emplace_back(keyword, marked->choice);
  }
  return out;
}

QWidget* CupsOptionsView::widgetFor(const std::string& keyword) const {
  auto it = widgets_.find(keyword);
  // Null for a keyword that has no widget, such as PageSize.
  return it == widgets_.end() ? nullptr : it->second;
}

}  // namespace orlix::ui
