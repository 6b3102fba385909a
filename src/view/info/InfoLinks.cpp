/*
 * Joins site settings, paths and the query into addresses, first stripping trailing slashes so
 * that a site may be given with or without them.
 */
#include "src/view/info/InfoLinks.h"

#include "src/BuildSettings.h"

namespace frettle::InfoLinks {

namespace {
std::string withoutTrailingSlash(std::string site) {
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}
}  // namespace

std::string tallowbyArticle() {
    return withoutTrailingSlash(build::TALLOWBY_SITE) + TALLOWBY_ARTICLE_PATH + "?" +
           TALLOWBY_QUERY;
}

std::string tallowbyHome() { return homePage(build::TALLOWBY_SITE) + "?" + TALLOWBY_QUERY; }

std::string homePage(const std::string& site) { return withoutTrailingSlash(site) + "/"; }

std::string shownSite(const std::string& site) {
    std::string shown = withoutTrailingSlash(site);
    for (const std::string prefix : {"https://", "http://", "www."})
        if (shown.rfind(prefix, 0) == 0) shown.erase(0, prefix.size());
    return shown;
}

}  // namespace frettle::InfoLinks
