// UIConstraints: the constraint questions the panel asks, and the expansion
// of whole-option constraint lines.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "constraints/ui_constraints.h"

namespace {

struct Line {
  const char* key1;
  const char* value1;
  const char* key2;
  const char* value2;
  bool requirement = false;
};
using Setting = std::pair<const char*, const char*>;

std::vector<KVPair> Pairs(const KVCache& cache) { return {cache.begin(), cache.end()}; }

// Declares the choices, adds the lines, resolves, then reports the current
// settings: the order in which the parser and the controls fill the store.
void Fill(UIConstraints& store, const std::vector<Setting>& choices, const std::vector<Line>& lines,
          const std::vector<Setting>& current) {
  for (const auto& [key, value] : choices) store.KVSInsert(key, value);
  for (const Line& line : lines) {
    store.Add(line.key1, line.value1, line.key2, line.value2, line.requirement);
  }
  store.Resolve();
  for (const auto& [key, value] : current) store.UpdateKVCache(key, value);
}

const std::vector<Setting> kChoices = {
    {"*A", "X"},    {"*A", "Z"}, {"*A", "None"}, {"*A", "False"},
    {"*B", "Y"},    {"*B", "W"}, {"*B", "None"}, {"*B", "False"},
};

TEST(UIConstraints, IsKVConstrainedCases) {
  struct Case {
    const char* name;
    std::vector<Line> lines;
    std::vector<Setting> current;
    Setting question;
    bool constrained;
  };
  const Case cases[] = {
      {"the line's own pair", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}}, {"*A", "X"}, true},
      {"a choice without constraints", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}}, {"*A", "Z"}, false},
      {"constrained pair not set", {{"*A", "X", "*B", "Y"}}, {{"*B", "W"}}, {"*A", "X"}, false},
      {"stored in one direction only", {{"*A", "X", "*B", "Y"}}, {{"*A", "X"}}, {"*B", "Y"}, false},
      {"mirrored line", {{"*A", "X", "*B", "Y"}, {"*B", "Y", "*A", "X"}}, {{"*A", "X"}},
       {"*B", "Y"}, true},
      {"latest setting counts", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}, {"*B", "W"}}, {"*A", "X"},
       false},
      {"requires line", {{"*A", "X", "*B", "Y", true}}, {{"*B", "Y"}}, {"*A", "X"}, false},
      {"option never met", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}}, {"*Nope", "X"}, false},
      {"choice never met on a constrained option", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}},
       {"*A", "Unheard"}, false},
      {"key without its asterisk", {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}}, {"A", "X"}, false},
      {"option no control declared", {{"*A", "X", "*Ghost", "G"}}, {{"*Ghost", "G"}}, {"*A", "X"},
       true},
      {"whole second option", {{"*A", "X", "*B", ""}}, {{"*B", "W"}}, {"*A", "X"}, true},
      {"whole second option skips None", {{"*A", "X", "*B", ""}}, {{"*B", "None"}}, {"*A", "X"},
       false},
      {"whole first option", {{"*A", "", "*B", "Y"}}, {{"*B", "Y"}}, {"*A", "Z"}, true},
      {"whole first option skips False", {{"*A", "", "*B", "Y"}}, {{"*B", "Y"}}, {"*A", "False"},
       false},
      {"both options whole", {{"*A", "", "*B", ""}}, {{"*B", "W"}}, {"*A", "Z"}, true},
      {"both options whole skip None", {{"*A", "", "*B", ""}}, {{"*B", "W"}}, {"*A", "None"},
       false},
      {"whole option requires line", {{"*A", "", "*B", "", true}}, {{"*B", "W"}}, {"*A", "Z"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UIConstraints store;
    Fill(store, kChoices, c.lines, c.current);
    EXPECT_EQ(store.IsKVConstrained(c.question.first, c.question.second), c.constrained);
  }
}

TEST(UIConstraints, AnswersFollowLaterSettings) {
  UIConstraints store;
  Fill(store, kChoices, {{"*A", "X", "*B", "Y"}}, {{"*B", "W"}});
  EXPECT_FALSE(store.IsKVConstrained("*A", "X"));  // creates the engine
  store.UpdateKVCache("*B", "Y");
  EXPECT_TRUE(store.IsKVConstrained("*A", "X"));
  const CStringSoup& strings = store.GetConstraintStrings();
  EXPECT_TRUE(store.IsKVConstrained(strings.Find("*A"), strings.Find("X")));
  EXPECT_FALSE(store.IsKVConstrained(-1, strings.Find("X")));
  EXPECT_TRUE(store.ValidateDelta(KVCache{{strings.Find("*A"), strings.Find("Z")}}));
  EXPECT_FALSE(store.ValidateDelta(KVCache{{strings.Find("*A"), strings.Find("Z")},
                                           {strings.Find("*A"), strings.Find("X")}}));
  EXPECT_TRUE(store.ValidateDelta(KVCache{{strings.Find("*A"), strings.Find("X")},
                                          {strings.Find("*B"), strings.Find("W")}}));
}

// The tables' room comes from the size a PPD file has; a size no PPD has
// (a sparse file, a damaged one) must not turn into a huge reservation: the
// store still answers as it does without one.
TEST(UIConstraints, ReservingForAnyFileSizeLeavesAWorkingStore) {
  for (std::size_t bytes : {std::size_t{0}, std::size_t{16370}, std::size_t{1} << 40,
                            std::numeric_limits<std::size_t>::max()}) {
    SCOPED_TRACE(bytes);
    UIConstraints store;
    store.ReserveForPPD(bytes);
    Fill(store, kChoices, {{"*A", "X", "*B", "Y"}}, {{"*B", "Y"}});
    EXPECT_TRUE(store.IsKVConstrained("*A", "X"));
    EXPECT_FALSE(store.IsKVConstrained("*A", "Z"));
  }
}

TEST(UIConstraints, NullArgumentsAreIgnored) {
  UIConstraints store;
  store.Add(nullptr, "X", "*B", "Y", false);
  store.Add("*A", "X", nullptr, "Y", false);
  store.KVSInsert(nullptr, "X");
  store.KVSInsert("*A", nullptr);
  store.UpdateKVCache(nullptr, "Y");
  store.UpdateKVCache("*B", nullptr);
  EXPECT_EQ(store.GetConstraintStrings().size(), 0);
  store.Add("*A", nullptr, "*B", "Y", false);  // a left-out choice
  store.KVSInsert("*A", "X");
  store.Resolve();
  store.UpdateKVCache("*B", "Y");
  EXPECT_TRUE(store.IsKVConstrained("*A", "X"));
  EXPECT_FALSE(store.IsKVConstrained(nullptr, "X"));
  EXPECT_FALSE(store.IsKVConstrained("*A", nullptr));
}

// The stored pairs of (key, value), by name; nothing when key has no tree.
std::optional<std::vector<std::string>> Stored(const UIConstraints& store,
                                               const ConstraintForest& forest, const char* key,
                                               const char* value) {
  const CStringSoup& strings = store.GetConstraintStrings();
  auto list = forest.GetConstraintList(strings.Find(key), strings.Find(value));
  if (!list) return std::nullopt;
  std::vector<std::string> named;
  for (const KVPair& item : list->items()) {
    named.push_back(std::string(strings.Find(item.first)) + "=" + strings.Find(item.second));
  }
  return named;
}

using Names = std::vector<std::string>;

TEST(UIConstraints, ResolveExpandsWholeOptionLines) {
  UIConstraints store;
  Fill(store, kChoices,
       {{"*A", "X", "*B", ""}, {"*A", "", "*B", "W"}, {"*B", "", "*A", ""},
        {"*A", "", "*Empty", ""}, {"*A", "Z", "*B", "", true}},
       {});
  const ConstraintForest& constraints = store.GetConstraintForest();
  EXPECT_EQ(Stored(store, constraints, "*A", "X"), (Names{"*B=Y", "*B=W", "*B=W"}));
  EXPECT_EQ(Stored(store, constraints, "*A", "Z"), (Names{"*B=W"}));
  EXPECT_EQ(Stored(store, constraints, "*A", "None"), Names{});
  EXPECT_EQ(Stored(store, constraints, "*A", "False"), Names{});
  EXPECT_EQ(Stored(store, constraints, "*B", "Y"), (Names{"*A=X", "*A=Z"}));
  EXPECT_EQ(Stored(store, constraints, "*B", "W"), (Names{"*A=X", "*A=Z"}));
  EXPECT_EQ(Stored(store, constraints, "*B", "None"), Names{});
  EXPECT_EQ(Stored(store, constraints, "*Empty", "X"), std::nullopt);

  const ConstraintForest& requirements = store.GetRequiresForest();
  EXPECT_EQ(Stored(store, requirements, "*A", "Z"), (Names{"*B=Y", "*B=W"}));
  EXPECT_EQ(Stored(store, requirements, "*A", "X"), Names{});

  // The lines were expanded once; a second Resolve adds nothing.
  store.Resolve();
  EXPECT_EQ(Stored(store, constraints, "*A", "X"), (Names{"*B=Y", "*B=W", "*B=W"}));
}

TEST(UIConstraints, ResolveWithoutWholeOptionLinesInternsNothing) {
  UIConstraints store;
  Fill(store, kChoices, {{"*A", "X", "*B", "Y"}}, {});
  long before = store.GetConstraintStrings().size();
  store.Resolve();
  EXPECT_EQ(store.GetConstraintStrings().size(), before);
  UIConstraints bare;
  bare.Resolve();
  EXPECT_EQ(bare.GetConstraintStrings().Find("None"), -1);
}

// The store remembers the last key it interned (a control declares its
// choices one after another); a key that follows another, or a string table
// cleared and refilled in between, must still get its own index.
TEST(UIConstraints, KeysKeepTheirIndicesAcrossRepeatsAndAClearedTable) {
  UIConstraints store;
  CStringSoup& strings = store.GetConstraintStrings();
  store.KVSInsert("*A", "X");
  store.KVSInsert("*A", "Z");
  store.UpdateKVCache("*B", "Y");
  store.KVSInsert("*B", "Y");
  store.KVSInsert("*A", "None");
  EXPECT_EQ(Pairs(store.GetKeyForest().GetKeys()),
            (std::vector<KVPair>{{strings.Find("*A"), strings.Find("X")},
                                 {strings.Find("*A"), strings.Find("Z")},
                                 {strings.Find("*A"), strings.Find("None")},
                                 {strings.Find("*B"), strings.Find("Y")}}));

  // After a clear the index the last key had belongs to another string.
  strings.Clear();
  strings.Insert("Other0");
  strings.Insert("Other1");
  strings.Insert("Other2");
  store.UpdateKVCache("*A", "X");
  EXPECT_EQ(strings.Find("*A"), 3);
  EXPECT_EQ(store.GetCurrentSettings().GetItem(3), strings.Find("X"));
  EXPECT_EQ(store.GetCurrentSettings().GetItem(2), -1);
}

}  // namespace

// A popup declares all its choices at once: the same indices and pairs as
// one declaration each, and a key without any choice stays out of the table.
TEST(UIConstraints, DeclaringAllChoicesMatchesOneByOne) {
  const char* choices[] = {"X", nullptr, "Z", "X"};
  UIConstraints one, all;
  for (const char* choice : choices)
    if (choice) one.KVSInsert("*A", choice);
  all.KVSInsertAll("*A", choices, 4);
  const char* none[] = {nullptr};
  all.KVSInsertAll("*B", none, 1);
  all.KVSInsertAll("*C", nullptr, 0);
  EXPECT_EQ(Pairs(all.GetKeyForest().GetKeys()), Pairs(one.GetKeyForest().GetKeys()));
  EXPECT_EQ(all.GetConstraintStrings().size(), one.GetConstraintStrings().size());
  EXPECT_EQ(all.GetConstraintStrings().Find("*B"), -1);
  EXPECT_EQ(all.GetConstraintStrings().Find("*C"), -1);
}
