#pragma once
#include <QProxyStyle>

namespace velk::qt {

// The window system's own style, with access keys always underlined and
// dialog buttons without icons, whatever the desktop's settings say.
class AccessKeyStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
};

}  // namespace velk::qt
