#pragma once

#include <QStyledItemDelegate>

#include <functional>

class QVariantAnimation;

// Paints a row of DokumenteModel as a document card: the extension's icon on a tinted square,
// the title, a line with the extension badge, the size and the date, the description and who
// provided it, and at the end the download button, or a spinning ring while the row's
// download runs. Every text is drawn as plain text. A click on the button (or Enter on the
// row, through the view's activated signal) asks for the download.
class DokumentCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DokumentCardDelegate(QObject *parent = nullptr);

    // Outside the card: 16 px on each side, 12 px between cards.
    static constexpr int sideMargin = 16;
    static constexpr int gap = 12;

    // The download button's place in a row.
    static QRect buttonRect(const QRect &row, Qt::LayoutDirection direction = Qt::LeftToRight);

    // The texts that are not the server's: the button's tooltip and the uploader line.
    void setTexts(const QString &downloadTooltip, std::function<QString(QString)> uploadedBy);
    // Turns the ring while a download runs.
    void setSpinning(bool spinning);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    void downloadRequested(int row);
    // The ring moved: the view repaints its rows.
    void spinChanged();

private:
    QString m_tooltip;
    std::function<QString(QString)> m_uploadedBy;
    QVariantAnimation *m_spin = nullptr;
    qreal m_phase = 0.0;
};
