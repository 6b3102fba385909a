#pragma once

#include <string>

namespace frettle::InfoLinks {

inline const std::string TALLOWBY_ARTICLE_PATH =
    "/tough-times/somethings-not-right/stress-and-anxiety";
inline const std::string TALLOWBY_QUERY = "utm_campaign=Frettle&utm_source=App&utm_medium=Frettle";
// Parameter names of the link and call tracking events.
inline const std::string URL = "URL";
inline const std::string NUMBER = "NUMBER";
inline const std::string GA_OUTBOUND_LINK = "Outbound Link";
inline const std::string GA_CLICK_TO_CALL = "Click to Call";

// The article on stress and anxiety, and the home page, on the maker's site (a build setting).
std::string tallowbyArticle();
std::string tallowbyHome();
// A site's home page: "https://host" → "https://host/".
std::string homePage(const std::string& site);
// A site as people read it: no scheme, no "www.", no trailing "/".
std::string shownSite(const std::string& site);

}  // namespace frettle::InfoLinks
