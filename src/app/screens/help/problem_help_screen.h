#pragma once

#include "widgets/kit/placeholder_page.h"

// The problem help: a problem report, an anonymous chat and a call to `phone` (the
// association's number in international digit form). A stand-in until it is built.
class ProblemHelpScreen : public PlaceholderPage
{
    Q_OBJECT
public:
    explicit ProblemHelpScreen(QString phone, QWidget *parent = nullptr);

    QString phone() const { return m_phone; }

    void retranslate() override;

private:
    QString m_phone;
};
