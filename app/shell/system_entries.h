#pragma once

#include "app/base/enums.h"

#include <QColor>
#include <QGradientStops>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// How one management system presents itself on the choice screen. Its accent identifies the system
// everywhere the screen draws it.
struct SystemEntry
{
    ManagementSystem system;
    QString nameAr;
    QString nameEn;
    QString logoAsset;
    QColor accent;
    QString taglineAr;
    QString taglineEn;
    bool fullBleedLogo = false;
    qreal logoInset = 0;
    // Stops of a top-left to bottom-right gradient behind the logo; empty: none.
    QGradientStops badgeGradient;

    QString name() const; // in the language in effect
    QString tagline() const; // in the language in effect
};

// The three systems in the order the choice screen shows them: own system, EarthLink, SAS4.
const QList<SystemEntry>& systemEntries();
const SystemEntry& systemEntryFor(ManagementSystem system);

struct SystemFeature
{
    QString titleAr;
    QString titleEn;
    QString bodyAr;
    QString bodyEn;
};

struct SystemExplanationText
{
    QString introAr;
    QString introEn;
    QList<SystemFeature> features;
    QString siteAddress; // empty: no site link
};

// The explanation of a system for its "What is this?" dialog; none when it has none. Only the own
// system's carries the maker's site, and only when the deployment names one.
std::optional<SystemExplanationText> systemExplanations(ManagementSystem system);

} // namespace orvex
