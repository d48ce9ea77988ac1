// One page of a settings dialog, which copies its controls into the engine
// form of its page and saves through it, and the dialog that takes pages from
// the parts of the program that own them. UI thread only.
#ifndef ZENTIL_UI_COMMON_OPTIONS_PAGE_H_
#define ZENTIL_UI_COMMON_OPTIONS_PAGE_H_

#include <QString>
#include <QWidget>
#include <map>
#include <string>

#include "money/options_pages.h"
#include "platform/prompter.h"

namespace zentil {

class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;
  // Checks and stores the page; questions go through `prompter`.
  virtual PageSaveResult Save(Prompter& prompter) = 0;
  // The control a FieldError names (the page itself when unknown).
  QWidget* Control(const std::string& field) const;

 protected:
  std::map<std::string, QWidget*> controls_;
};

// Where pages are added (the options dialog).
class OptionsPageHost {
 public:
  virtual ~OptionsPageHost() = default;
  // Adds a page after those already there; the host owns it.
  virtual void AddPage(const QString& title, OptionsPage* page) = 0;
  // The widget new pages are made under.
  virtual QWidget* page_parent() const = 0;
};

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_OPTIONS_PAGE_H_
