#pragma once

#include "services/net/circuit_breaker_event.h"
#include "services/net/network_error_category.h"
#include "widgets/kit/retranslatable.h"

#include <QColor>
#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QTimer;
class QVariantAnimation;

// Wraps the whole navigator. When the circuit breaker opens it lays a coloured strip over the top
// edge for 5 s, above every page and dialog, saying in plain words what went wrong: an intercepted
// secure connection, a failed name lookup or a slow network. After the first interception it asks
// once, where the platform needs a permission for it, to read the Wi-Fi name so later security
// events can name the network.
class NetworkSecurityBanner : public QWidget, public Retranslatable
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds showDuration{5000};
    static constexpr std::chrono::milliseconds colorChangeDuration{200};

    // Without a child (no navigator) an empty box of size 0 x 0 stands in.
    explicit NetworkSecurityBanner(QWidget *child, QWidget *parent = nullptr);
    ~NetworkSecurityBanner() override;

    QWidget *child() const { return m_child; }

    void retranslate() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The strip shown now, if any.
    bool isBannerShown() const { return m_category.has_value(); }
    QWidget *strip() const { return m_strip; }
    QString bannerText() const;
    // The colour the strip shows (or is changing to).
    QColor bannerColor() const { return m_targetColor; }
    QString bannerIcon() const { return m_icon; }
    bool isAsking() const { return m_asking; }

    // A shorter time for the strip; for tests only.
    void setShowDurationForTests(std::chrono::milliseconds duration);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct BannerData
    {
        QString text;
        QColor color;
        QString icon;
    };

    void onEvent(const CircuitBreakerEvent &event);
    // The strip for a category; nothing for unknown or without a catalogue.
    std::optional<BannerData> bannerFor(NetworkErrorCategory category) const;
    void showBanner(NetworkErrorCategory category, const BannerData &banner);
    void hideBanner();
    void setStripColor(const QColor &color);
    void placeChildren();
    QCoro::Task<> maybeRequestSsidPermission();

    QWidget *m_child;
    QWidget *m_strip;
    QLabel *m_iconLabel;
    QLabel *m_textLabel;
    QTimer *m_hideTimer;
    QVariantAnimation *m_colorAnimation;
    std::optional<NetworkErrorCategory> m_category;
    QColor m_targetColor;
    QString m_icon;
    bool m_asking = false;
};
