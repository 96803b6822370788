/*
 * Holds a true/false choice as two bools, the current value and the default, and shows it to the
 * rest of the system as the words "True" and "False". Every place that sets the current value also
 * refreshes the key-value cache with the matching word, so the cache follows the value from
 * construction on. PostScript picks the true or the false feature code by the current value and
 * passes it on with the same word.
 */
#include "ppdx/ppd_objects/controls/ppdx_boolean_control.h"

#include <strings.h>

PPDXBooleanControl::PPDXBooleanControl(const char* keyword, std::string displayName,
                                       std::vector<std::string> flags, bool visible,
                                       std::string trueText, std::string trueCode,
                                       std::string falseText, std::string falseCode,
                                       bool defaultValue, UIConstraints* store)
    : PPDXControl(kCntlBoolean, keyword, std::move(displayName), std::move(flags), std::string(),
                  visible, store),
      value_(defaultValue),
      default_(defaultValue),
      trueText_(std::move(trueText)),
      trueCode_(std::move(trueCode)),
      falseText_(std::move(falseText)),
      falseCode_(std::move(falseCode)) {
  // value_ is set in the initializer list without going through SetValue, so the cache has to be
  // filled here.
  UpdateKVCache(Keyword(), value_ ? "True" : "False");
}

void PPDXBooleanControl::SetValue(bool value) {
  value_ = value;
  UpdateKVCache(Keyword(), value_ ? "True" : "False");
}

std::optional<std::string> PPDXBooleanControl::CopyCurrentControlValueString() {
  return std::string(value_ ? "True" : "False");
}

void PPDXBooleanControl::SetCurrentControlWithCFString(const std::string& text) {
  // "TRUE" and "Trueish" give true; "Tru", "yes" and the empty string give false.
  SetValue(text.size() >= 4 && strncasecmp(text.c_str(), "True", 4) == 0);
}

// The chosen code and its word always agree, since both come from the same test of value_.
size_t PPDXBooleanControl::PostScript(std::string* buffer) {
  return GeneratePSOutputData(buffer, value_ ? trueCode_ : falseCode_, value_ ? "True" : "False",
                              true);
}
