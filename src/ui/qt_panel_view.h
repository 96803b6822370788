// QtPanelView: the panel as Qt widgets. It implements PanelView, so the
// panel's behaviour (OrlixFeaturesPDE) drives it: the panel itself (printer
// name and address with their labels, the quick-access label and pane
// between two separator lines, the customize, full-properties and defaults
// buttons), the printer-address dialog, the customization dialog, the five
// popup job-notes windows and the alerts, modal or as sheets.
#pragma once

#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "customize/icon_table.h"
#include "customize/shortcut_list_editor.h"
#include "panel/panel_view.h"

class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;

namespace orlix::ui {

class AddressDialog;
class CustomizeDialog;
class PopupJobNotesWindow;
class QuickAccessPane;

class QtPanelView : public QWidget, public PanelView {
  Q_OBJECT
 public:
  static constexpr int kPanelWidth = 540;
  static constexpr int kPanelHeight = 336;

  explicit QtPanelView(QWidget* parent = nullptr);
  ~QtPanelView() override;

  // Folder of the pane's icons (the bundle's Contents/Resources).
  void setResourceFolder(const QString& folder);
  // Labels are cut by the rules of Japanese models.
  void setJapanese(bool japanese) { japanese_ = japanese; }
  // Answers the keyword of a popup's choice (keyword, 0-based index), so the
  // icon lookup can match choices by keyword; "" when unknown.
  using SelectionKeyword = std::function<std::string(const std::string& keyword, int index)>;
  void setSelectionKeyword(SelectionKeyword resolver) { selection_keyword_ = std::move(resolver); }
  // Runs first when the view goes (its owner may delete it), so that the
  // panel driving it can go before it.
  void setCloseHook(std::function<void()> hook) { close_hook_ = std::move(hook); }
  // Where the window has room (the print app): the pane grows with its
  // rows, up to `maxRows`, and the panel with it, so no shortcut is cut.
  void setPaneFitsShortcuts(int maxRows);

  // --- PanelView ---
  void SetEvents(PanelEvents* events) override { events_ = events; }
  int RunAlert(const AlertRequest& request) override;
  void RunModal(PanelWindow window) override;
  void EndModal(PanelWindow window) override;
  bool IsWindowOpen(PanelWindow window) const override;
  void SetButtonEnabled(PanelButton button, bool enabled) override;
  void SetItemHidden(PanelItem item, bool hidden) override;
  void MoveItemUp(PanelItem item, int points) override;
  void ChangePanelHeight(int points) override;
  void SetFieldText(PanelField field, const std::string& text) override;
  std::string FieldText(PanelField field) const override;
  void SetFieldGreyed(PanelField field, bool greyed) override;
  void SetAddressBidiChecked(bool checked) override;
  bool AddressBidiChecked() const override;
  void SetBrowseRows(const std::vector<BrowseRow>& rows) override;
  void SetBrowseSortIndicator(bool shown, BrowseColumn column, bool ascending) override;
  void DrawQuickAccessPane(const orlix::QuickAccessPane& pane) override;
  void SetQuickAccessEnabled(bool enabled) override;
  void SetCustomizationData(const CustomizationDialogData& data) override;
  void SetPopupJobNotes(PanelWindow window, const PopupJobNotesLayout& layout) override;
  // A progress dialog with Cancel, shown once a wait lasts half a second.
  bool KeepWaiting(const LocalizedText& what) override;
  void EndWaiting() override;

  // The widgets, for hosts and tests.
  ui::QuickAccessPane* pane() const { return pane_; }
  QPushButton* fullPropertiesButton() const { return full_properties_; }
  QPushButton* customizeButton() const { return customize_; }
  QPushButton* defaultsButton() const { return defaults_; }
  QPushButton* changeAddressButton() const { return change_address_; }
  QLineEdit* printerNameField() const { return printer_name_; }
  QLineEdit* printerAddressField() const { return printer_address_; }
  AddressDialog* addressDialog() const { return address_dialog_.get(); }
  CustomizeDialog* customizeDialog() const { return customize_dialog_.get(); }
  // The popup job-notes window of a layout, or null before it was filled.
  ui::PopupJobNotesWindow* popupJobNotesWindow(PanelWindow window) const;
  // The window a modal run is running for, if any (the newest).
  QWidget* WindowOf(PanelWindow window) const;

 signals:
  // A modal run started (tests answer the window from here).
  void modalRunStarted(orlix::PanelWindow window);
  // An alert is about to run (tests answer it from here).
  void alertShown(QWidget* alert);
  // The quick-access pane shows the model as it stands now (after every
  // change the panel made); hosts keep their own controls in step from here.
  void paneDrawn();
  // A text of the pane was edited (the model took it; the pane is not
  // drawn again for that).
  void paneEdited();
  // A wait's progress dialog was made (tests cancel it from here).
  void waitShown(QProgressDialog* dialog);

 private:
  QWidget* Item(PanelItem item) const;
  QLineEdit* Field(PanelField field) const;
  void BuildAddressDialog();
  void FitTextsToTheirWidgets();

  PanelEvents* events_ = nullptr;
  bool japanese_ = false;
  SelectionKeyword selection_keyword_;
  std::function<void()> close_hook_;
  QString resource_folder_;
  IconTable icons_;
  QLabel *printer_name_label_, *printer_address_label_, *quick_access_label_;
  QLineEdit *printer_name_, *printer_address_;
  QPushButton *change_address_, *full_properties_, *customize_, *defaults_;
  QFrame *separator_top_, *separator_bottom_;
  ui::QuickAccessPane* pane_;
  std::string pane_signature_;
  bool pane_fits_ = false;
  void FitPaneHeight(std::size_t drawn);
  std::unique_ptr<AddressDialog> address_dialog_;
  std::unique_ptr<ShortcutListEditor> editor_;
  std::unique_ptr<CustomizeDialog> customize_dialog_;
  CustomizationDialogData customization_;
  std::map<PanelWindow, std::unique_ptr<ui::PopupJobNotesWindow>> popup_windows_;
  std::map<PanelWindow, QEventLoop*> loops_;  // running modal runs
  static constexpr int kWaitShownAfterMs = 500;
  std::unique_ptr<QProgressDialog> wait_;      // the running wait's dialog
  QElapsedTimer wait_started_;
};

}  // namespace orlix::ui
