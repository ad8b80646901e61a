#pragma once

#include <QWidget>

#include <functional>

// The language choice shown on a first start.
class LanguageSelectionScreen : public QWidget
{
    Q_OBJECT
public:
    LanguageSelectionScreen(std::function<void()> onSelected, bool fromSettings,
                            QWidget *parent = nullptr);

private:
    std::function<void()> m_onSelected;
};
