#pragma once

// The SAS4 subscriber list: EarthLink's list page over the SAS4 session's lists, classified by the
// SAS4 rule, its sort and filter kept under "s4_users_prefs_v1", the debts of the SAS4 page per
// username, and the list SAS4's notifications and dashboard choose.

#include "app/earthlink/ui/el_subscriber_list_page.h"

class QWidget;

namespace orvex {

class ProviderScope;
class Sas4Session;

// The session's lists as the list page reads them, classified by the SAS4 rule.
ElListSource sas4ListSource(Sas4Session& session);
QWidget* buildSas4SubscriberList(ProviderScope& scope);

} // namespace orvex
