// PPDXElement: base of every page, group and control of the option model.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class Settings;

class PPDXElement {
 public:
  // An empty or null keyword leaves the element without keyword. The display
  // name is UTF-8 text (may be empty, never absent).
  PPDXElement(const char* keyword, std::string displayName, bool visible);
  // Rebuilds the element from the items Save wrote under `id`. Missing items
  // leave their fields empty; a parent is kept as its keyword until the model
  // resolves its hierarchy.
  PPDXElement(Settings& settings, int id);
  virtual ~PPDXElement();
  PPDXElement(const PPDXElement&) = delete;
  PPDXElement& operator=(const PPDXElement&) = delete;

  // Whether the element is shown under the display options (0 to 3).
  virtual bool OkayToDisplay(int options) const;
  // Writes the element's items under `id`; false at the first failing write.
  virtual bool Save(Settings& settings, int id) const;

  // The keyword with its leading '*', or null.
  const char* Keyword() const { return keyword_.empty() ? nullptr : keyword_.c_str(); }
  // The same as a view ("" when there is none): lists compare keywords
  // without measuring them again.
  std::string_view KeywordView() const { return keyword_; }
  const std::string& DisplayName() const { return displayName_; }
  void SetDisplayName(std::string name) { displayName_ = std::move(name); }
  // The display name as 8-bit text in the system encoding.
  const char* UserName() const { return displayName_.c_str(); }
  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }

  PPDXElement* GetParent() const { return parent_; }
  void SetParent(PPDXElement* parent) { parent_ = parent; }
  bool IsOrphan() const { return parent_ == nullptr; }

  // While a model is rebuilt from stored settings the parent is known only
  // by its keyword until the hierarchy is resolved.
  const std::string* ParentKeyword() const { return parentKeyword_.get(); }
  void SetParentKeyword(const char* keyword);
  void ReleaseParentKeyword() { parentKeyword_.reset(); }

  // Equal when both have keywords and they are equal.
  bool Equals(const PPDXElement& other) const;
  // Equal when the element has a keyword equal to `keyword`.
  bool Equals(const char* keyword) const;

 private:
  std::string keyword_;
  std::string displayName_;
  bool visible_;
  PPDXElement* parent_ = nullptr;  // not owned
  std::unique_ptr<std::string> parentKeyword_;
};
