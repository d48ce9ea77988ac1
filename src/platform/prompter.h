// Questions and message boxes asked in the middle of an engine operation. The
// desktop answers them with message boxes; tests and zentilctl with scripts.
// Texts are passed exactly as the user must see them. Used on one thread.
#ifndef ZENTIL_PLATFORM_PROMPTER_H_
#define ZENTIL_PLATFORM_PROMPTER_H_

#include <string>
#include <vector>

namespace zentil {

enum class PromptIcon { kNone, kInformation, kQuestion, kWarning, kError };

class Prompter {
 public:
  virtual ~Prompter() = default;
  // Shows a question with one to three buttons; returns the index of the
  // chosen button, or -1 when the box was closed without a choice.
  virtual int Ask(const std::string& title, const std::string& text,
                  const std::vector<std::string>& buttons, PromptIcon icon) = 0;
  // Shows a message with an OK button.
  virtual void Tell(const std::string& title, const std::string& text, PromptIcon icon) = 0;
};

}  // namespace zentil

#endif  // ZENTIL_PLATFORM_PROMPTER_H_
