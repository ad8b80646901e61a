#include "widgets/kit/slogan_row.h"

#include "widgets/kit/flow_layout.h"
#include "widgets/kit/theme.h"

#include <QLabel>

SloganRow::SloganRow(qreal fontSize, QWidget *parent)
    : QWidget(parent)
    , m_fontSize(fontSize)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_flow = new FlowLayout(this, 4, 2);
    const auto addItem = [this](const char *text, QColor color) {
        auto *label = new QLabel(QString::fromUtf8(text));
        label->setTextFormat(Qt::PlainText);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        m_flow->addWidget(label);
        m_items.append(label);
    };
    QColor dot(Qt::white);
    dot.setAlphaF(0.5);
    addItem("INTEGRATION", QColor::fromRgb(integrationColor));
    addItem("•", dot);
    addItem("CHANCEN", QColor::fromRgb(chancenColor));
    addItem("•", dot);
    addItem("DIVERSITY", QColor::fromRgb(diversityColor));
    setAccessibleName(QStringLiteral("INTEGRATION • CHANCEN • DIVERSITY"));
    applyFonts();
}

void SloganRow::setFontSize(qreal fontSize)
{
    if (qFuzzyCompare(fontSize, m_fontSize))
        return;
    m_fontSize = fontSize;
    applyFonts();
}

int SloganRow::heightForWidth(int width) const
{
    return m_flow->heightForWidth(width);
}

void SloganRow::applyFonts()
{
    const qreal scale = m_fontSize / 14.0;
    for (int i = 0; i < m_items.size(); ++i) {
        // The words are semi-bold and letter-spaced; the dots only take the size.
        const bool word = i % 2 == 0;
        QFont font = Theme::font(scale, word ? QFont::DemiBold : QFont::Normal);
        if (word)
            font.setLetterSpacing(QFont::AbsoluteSpacing, 1.0);
        m_items.at(i)->setFont(font);
    }
    m_flow->invalidate();
    updateGeometry();
}
