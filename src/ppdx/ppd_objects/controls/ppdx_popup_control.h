// PPDXPopupControl: an option with a list of choices (PickOne or PickMany).
#pragma once

#include <memory>
#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ppdx/ppd_objects/ppdx_control.h"

class PopupItemBatch;

// One choice of a popup. A large model holds tens of thousands of choices,
// so the three texts of one (each followed by a NUL) follow the item, no
// pointer to its texts. Items are made with Make (an allocation each) or,
// by the parser, in one block per popup (PopupItemBatch), which the popup
// keeps for as long as it lives.
struct _PopupItem {
 public:
  static std::unique_ptr<_PopupItem> Make(std::string_view keyword,
                                          std::optional<std::string_view> displayName,
                                          std::string_view code);
  _PopupItem(const _PopupItem&) = delete;
  _PopupItem& operator=(const _PopupItem&) = delete;
  // Frees an item made by Make with its texts; an item in a popup's block
  // only ends (unique_ptr's delete comes here).
  static void operator delete(_PopupItem* item, std::destroying_delete_t) {
    const bool inBlock = item->inBlock_;
    item->~_PopupItem();
    if (!inBlock) ::operator delete(item);
  }

  // Option keyword, e.g. "Letter".
  std::string_view keyword() const { return {text(), nameAt_ - 1}; }
  const char* keywordCString() const { return text(); }
  // Translation (UTF-8); absent when the PPD gives none.
  std::optional<std::string_view> localName() const;
  // The display name; "" when there is none.
  const char* displayName() const { return hasName_ ? text() + nameAt_ : ""; }
  // The translation, or the keyword when it is absent or empty.
  std::string title() const;
  // Invocation code; empty when none.
  std::string_view code() const { return {text() + codeAt_, codeLength_}; }

 private:
  friend class PopupItemBatch;
  _PopupItem(std::string_view keyword, std::string_view name, bool hasName,
             std::string_view code) noexcept;
  _PopupItem() = default;
  // Room for the item and `textBytes` bytes after it.
  static void* operator new(std::size_t size, std::size_t textBytes) {
    return ::operator new(size + textBytes);
  }
  // keyword, NUL, name, NUL, code, NUL
  const char* text() const { return reinterpret_cast<const char*>(this) + sizeof(_PopupItem); }
  char* text() { return reinterpret_cast<char*>(this) + sizeof(_PopupItem); }

  std::uint32_t nameAt_ = 0;
  std::uint32_t codeAt_ = 0;
  std::uint32_t codeLength_ = 0;
  bool hasName_ = false;
  bool inBlock_ = false;  // lives in a popup's block of items

 public:
  // Declared last so that the item packs into 16 bytes.
  bool selected = false;
};

using PopupItemList = std::vector<std::unique_ptr<_PopupItem>>;

// Items made in one block, and the block: they go to a popup together
// (the items must not outlive the block; it is declared first, so it
// outlives them when both go).
struct PopupItemBlock {
  std::unique_ptr<std::byte[]> block;
  PopupItemList items;
};

// The choices of one popup as the parser reads them, made at the end in
// one block: one allocation for a popup instead of one per choice (the
// allocator's work was a sixth of a large model's parse). The batch keeps
// its room from popup to popup.
class PopupItemBatch {
 public:
  void Clear() {
    entries_.clear();
    texts_.clear();
  }
  void Add(std::string_view keyword, std::optional<std::string_view> displayName, std::string_view code);
  std::size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  std::string_view Keyword(std::size_t index) const {
    const Entry& entry = entries_[index];
    return {texts_.data() + entry.textAt, entry.keywordLength};
  }
  // The items in the order they were added, in a block of their own.
  PopupItemBlock Make() const;

 private:
  struct Entry {
    std::size_t textAt;  // keyword, NUL, name, NUL, code, NUL in texts_
    std::uint32_t keywordLength;
    std::uint32_t nameLength;
    std::uint32_t codeLength;
    bool hasName;
  };
  std::vector<Entry> entries_;
  std::vector<char> texts_;
};

class PPDXPopupControl : public PPDXControl {
 public:
  // Takes over `items`; selects `defaultKeyword` when given.
  PPDXPopupControl(const char* keyword, std::string displayName, std::vector<std::string> flags,
                   bool visible, bool canSelectMultiple, bool installable, PopupItemList items,
                   const char* defaultKeyword, UIConstraints* store);
  // The same with items made in one block, which the popup keeps.
  PPDXPopupControl(const char* keyword, std::string displayName, std::vector<std::string> flags,
                   bool visible, bool canSelectMultiple, bool installable, PopupItemBlock items,
                   const char* defaultKeyword, UIConstraints* store);
  // Rebuilds the popup with its items and their selection.
  PPDXPopupControl(Settings& settings, int id, UIConstraints* store);
  bool Save(Settings& settings, int id) const override;
  // Takes the saved selection of the items (matched by position); the last
  // selected item becomes the current one.
  bool Restore(Settings& settings, int id) override;

  bool CanSelectMultipleItems() const { return multiple_; }
  bool IsInstallableOption() const override { return installable_; }
  const char* GetDefaultKeyword() const { return defaultKeyword_ ? defaultKeyword_->c_str() : nullptr; }
  void SetDefaultValue(int index) { defaultOverride_ = index; }

  size_t ItemCount() const { return items_.size(); }
  _PopupItem* FirstItem();
  _PopupItem* NextItem();
  void AppendPopupItem(std::unique_ptr<_PopupItem> item);
  const PopupItemList& Items() const { return items_; }
  _PopupItem* CurrentItem() const { return current_; }

  // 1-based index of the first selected item; 0 when none.
  int GetValue() const;
  // Selects the item at the 1-based index and deselects every other one.
  void SetValue(int index);
  bool SetKeywordSelect(const char* option, bool select);
  bool IsKeywordSelected(const char* option) const;
  int DefaultValue() const;
  void ResetToDefaultValue() override;

  // Framed feature code of `option`; 0 when it is not a choice.
  size_t GetKeywordPSData(const char* option, std::string* buffer) const;
  size_t PostScript(std::string* buffer) override;

  const char* GetKeywordLocalName(const char* option) const;
  std::optional<std::string> GetKeywordCFLocalName(const char* option) const;
  std::optional<std::string> GetKeywordLocalNameAtIndex(size_t index);

  std::optional<std::string> CopyCurrentControlValueString() override;
  std::optional<std::string> CopyCurrentControlValueStringUTF8() { return CopyCurrentControlValueString(); }
  void SetCurrentControlWithCFString(const std::string& text) override;

  // One of the colour options whose choices the server sends: any name is
  // taken (and added as a choice).
  bool IsServerColourOption() const;

  // Replaces the choices after the server sent a new list; keeps the user's
  // choice when the new list still has it. False when nothing was selected.
  bool Rebuild(const std::string& displayName, PopupItemList items, const char* defaultKeyword);

 private:
  _PopupItem* FindItem(const char* option) const;
  // Makes `item` (one of items_) the current choice. Selecting by position,
  // not by keyword, keeps a saved choice among repeated keywords.
  void SelectItem(_PopupItem* item);

  bool multiple_;
  bool installable_;
  int defaultOverride_ = 0;
  std::optional<std::string> defaultKeyword_;
  // The block the parsed items live in (declared before the items, so that
  // it goes after them); kept when the items are replaced.
  std::unique_ptr<std::byte[]> itemBlock_;
  PopupItemList items_;
  size_t itemCursor_ = 0;
  _PopupItem* current_ = nullptr;  // points into items_
};
