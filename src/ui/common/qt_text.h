// Text crossing between the engine (UTF-8 std::string) and Qt (QString).
// Any thread.
#ifndef ZENTIL_UI_COMMON_QT_TEXT_H_
#define ZENTIL_UI_COMMON_QT_TEXT_H_

#include <QString>
#include <string>

namespace zentil {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

}  // namespace zentil

#endif  // ZENTIL_UI_COMMON_QT_TEXT_H_
