#include "http/winhttp_client.h"

#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

namespace sw {
namespace {

using sw::test::ScopedEnv;
using sw::test::TestHttpResponse;
using sw::test::TestHttpServer;
using Option = TAlWinHttpClientInternetOption;

std::string allByteValues(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

EALHTTPClientException raised(const std::function<void()>& step) {
    try {
        step();
    } catch (const EALHTTPClientException& e) {
        return e;
    }
    ADD_FAILURE() << "no EALHTTPClientException";
    return EALHTTPClientException("", -1);
}

// The system proxy settings are the environment's; these tests must not depend on the
// machine they run on.
class NoProxyEnvironment {
    ScopedEnv m_a{"http_proxy", nullptr};
    ScopedEnv m_b{"https_proxy", nullptr};
    ScopedEnv m_c{"all_proxy", nullptr};
    ScopedEnv m_d{"ALL_PROXY", nullptr};
    ScopedEnv m_e{"HTTPS_PROXY", nullptr};
};

class WinHttpClientTest : public ::testing::Test {
protected:
    NoProxyEnvironment noProxy;
    TestHttpServer server;
    TALWinHttpClient http;
};

TEST_F(WinHttpClientTest, GetReturnsTheBodyByteForByteWithTheDefaultHeaders) {
    const std::string body = allByteValues(200000);
    server.addFile("/prod.txt", body);
    EXPECT_TRUE(http.Get(server.url("/prod.txt")) == body);
    const auto request = server.lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/prod.txt");
    EXPECT_EQ(request.version, "HTTP/1.1");
    EXPECT_EQ(request.header("Accept"), "text/html, */*");
    EXPECT_EQ(request.header("User-Agent"), "Mozilla/3.0 (compatible; TALWinHttpClient)");
    EXPECT_EQ(request.headers.size(), 3u) << "Host, Accept and User-Agent only";
    EXPECT_EQ(http.RequestFlags(), 0u);
}

TEST_F(WinHttpClientTest, OneConnectionServesAHostAndPortUntilEitherChanges) {
    server.addFile("/a.txt", "a");
    TestHttpServer other;
    other.addFile("/b.txt", "b");

    EXPECT_EQ(http.Get(server.url("/a.txt")), "a");
    EXPECT_EQ(http.Get(server.url("/a.txt")), "a");
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(http.Connected());

    EXPECT_EQ(http.Get(other.url("/b.txt")), "b");
    EXPECT_EQ(other.connectionCount(), 1);
    EXPECT_EQ(http.Get(server.url("/a.txt")), "a");
    EXPECT_EQ(server.connectionCount(), 2);
}

TEST_F(WinHttpClientTest, StatusOfThreeHundredOrMoreRaisesWithTheServersReasonPhrase) {
    server.addFile("/ok.txt", "ok");
    const std::string url = server.url("/missing.txt");
    const EALHTTPClientException e = raised([&] { http.Get(url); });
    EXPECT_EQ(e.StatusCode(), 404);
    EXPECT_STREQ(e.what(), ("Not Found (404) - '" + url + "'").c_str());

    TestHttpResponse teapot;
    teapot.status = 503;
    teapot.reason = "Down For Paint";
    server.setResponse("/busy", teapot);
    const EALHTTPClientException busy = raised([&] { http.Get(server.url("/busy")); });
    EXPECT_EQ(busy.StatusCode(), 503);
    EXPECT_STREQ(busy.what(), ("Down For Paint (503) - '" + server.url("/busy") + "'").c_str());

    // The failed request closed the connection: the next one opens a new one.
    const int before = server.connectionCount();
    EXPECT_EQ(http.Get(server.url("/ok.txt")), "ok");
    EXPECT_EQ(server.connectionCount(), before + 1);
}

TEST_F(WinHttpClientTest, BodyWithoutContentLengthIsReadToItsEnd) {
    TestHttpResponse unknown;
    unknown.body = allByteValues(150000);
    unknown.sendContentLength = false;
    server.setResponse("/list.txt", unknown);
    server.addFile("/known.txt", allByteValues(150000));

    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    http.OnDownloadProgress = [&](TALHTTPClient&, std::int32_t read, std::int32_t total) {
        progress.emplace_back(read, total);
    };
    EXPECT_TRUE(http.Get(server.url("/list.txt")) == unknown.body);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(150000, 0));
    for (std::size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);

    progress.clear();
    http.Get(server.url("/known.txt"));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(150000, 150000));
}

TEST_F(WinHttpClientTest, TransportFailuresCarryWinHttpsTextAndTheUrl) {
    const std::string url =
        "http://" + std::string(70, 'a') + ".invalid/prod.txt"; // fails locally, see RFC 1035 2.3.4
    const EALHTTPClientException unresolved = raised([&] { http.Get(url); });
    EXPECT_EQ(unresolved.StatusCode(), 0);
    EXPECT_EQ(std::string(unresolved.what()),
              "The server name or address could not be resolved - URL:" + url);
    EXPECT_EQ(unresolved.ErrorCode(), 12007u);
    EXPECT_FALSE(http.Connected());

    TestHttpResponse stalled;
    stalled.body = allByteValues(5000);
    stalled.stallAfter = 100;
    server.setResponse("/stall", stalled);
    http.setReceiveTimeout(150);
    const EALHTTPClientException late = raised([&] { http.Get(server.url("/stall")); });
    EXPECT_EQ(std::string(late.what()), std::string("The operation timed out - URL:") + server.url("/stall"));
}

TEST_F(WinHttpClientTest, OnlyHttpAndHttpsUrlsAreAcceptedAndNothingConnectsOtherwise) {
    server.addFile("/a.txt", "a");
    http.Get(server.url("/a.txt"));
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/a.txt";
    const EALHTTPClientException e = raised([&] { http.Get(ftp); });
    EXPECT_STREQ(e.what(), ("Invalid url '" + ftp + "' - only supports 'http' and 'https' schemes").c_str());
    EXPECT_EQ(e.StatusCode(), 0);
    EXPECT_EQ(http.URL(), server.url("/a.txt")) << "URL keeps its old value";
    EXPECT_EQ(server.requests().size(), 1u);

    for (const std::string bad :
         {"www.zev.example/prod.txt", "http://:80/x", "http://host:99999/x", "http://host:8a/"})
        EXPECT_THROW(http.setURL(bad), EALHTTPClientException) << bad;

    const EALHTTPClientException empty = raised([&] { http.Get(""); });
    EXPECT_STREQ(empty.what(), "Empty URL");
    EXPECT_EQ(empty.StatusCode(), 0);
}

TEST_F(WinHttpClientTest, UrlIsCrackedIntoSchemeHostPortAndPath) {
    http.setURL("HTTPS://user:secret@zev.example/cat/prod.txt?v=2#top");
    EXPECT_EQ(http.CrackedUrl().scheme, HttpScheme::Https);
    EXPECT_EQ(http.CrackedUrl().host, "zev.example");
    EXPECT_EQ(http.CrackedUrl().port, 443);
    EXPECT_EQ(http.CrackedUrl().path, "/cat/prod.txt?v=2");
    EXPECT_EQ(http.RequestFlags(), 0x00800000u);
    http.setURL("http://zev.example:8080");
    EXPECT_EQ(http.CrackedUrl().port, 8080);
    EXPECT_EQ(http.CrackedUrl().path, "");
    http.setURL("");
    EXPECT_EQ(http.CrackedUrl().port, 80);
    EXPECT_EQ(http.CrackedUrl().host, "");
}

TEST_F(WinHttpClientTest, SessionSettingsChangesOpenANewConnection) {
    server.addFile("/a.txt", "a");
    auto connectionsAfter = [&](const std::function<void()>& change) {
        http.Get(server.url("/a.txt"));
        const int before = server.connectionCount();
        change();
        http.Get(server.url("/a.txt"));
        return server.connectionCount() - before;
    };
    EXPECT_EQ(connectionsAfter([&] { http.RequestHeader().setUserAgent("Skinwright/1.0"); }), 1);
    EXPECT_EQ(server.lastRequest().header("User-Agent"), "Skinwright/1.0");
    EXPECT_EQ(connectionsAfter([&] { http.ProxyParams().setProxyBypass("<local>"); }), 1);
    EXPECT_EQ(connectionsAfter(
                  [&] { http.setAccessType(TALWinHttpClientInternetOpenAccessType::wHttpAt_DEFAULT_PROXY); }),
              1);
    EXPECT_EQ(connectionsAfter([&] { http.setUserName("pilot"); }), 1);
    EXPECT_EQ(connectionsAfter([&] { http.RequestHeader().clear(); }), 1);
    EXPECT_FALSE(server.lastRequest().header("User-Agent"));
    // Per-request settings keep the connection.
    EXPECT_EQ(connectionsAfter([&] { http.ProxyParams().setProxyUserName("proxyuser"); }), 0);
    EXPECT_EQ(connectionsAfter([&] { http.RequestHeader().setReferer("http://zev.example/"); }), 0);
    EXPECT_EQ(connectionsAfter([&] { http.setUserName("pilot"); }), 0);
}

TEST_F(WinHttpClientTest, ProxySettingsReachLibcurl) {
    server.addFile("/prod.txt", "via proxy");
    // Only the proxy sees this name; going direct it fails to resolve without leaving the
    // machine (a label over 63 bytes, RFC 1035 2.3.4).
    const std::string remote = "http://" + std::string(70, 'c') + ".invalid/prod.txt";
    http.setAccessType(TALWinHttpClientInternetOpenAccessType::wHttpAt_NAMED_PROXY);
    http.ProxyParams().setProxyServer("127.0.0.1");
    http.ProxyParams().setProxyPort(server.port());
    EXPECT_EQ(http.Get(remote), "via proxy");
    EXPECT_EQ(server.lastRequest().target, remote);
    EXPECT_FALSE(server.lastRequest().header("Proxy-Authorization"));
    http.ProxyParams().setProxyUserName("pilot");
    http.ProxyParams().setProxyPassword("zev");
    http.Get(remote);
    EXPECT_EQ(server.lastRequest().header("Proxy-Authorization"),
              "Basic cGlsb3Q6emV2"); // base64("pilot:zev")

    TestHttpServer proxy;
    proxy.addFile("/prod.txt", "via the environment's proxy");
    ScopedEnv configured("http_proxy", proxy.url("").c_str());
    http.setAccessType(TALWinHttpClientInternetOpenAccessType::wHttpAt_DEFAULT_PROXY);
    EXPECT_EQ(http.Get(remote), "via the environment's proxy");
    http.setAccessType(TALWinHttpClientInternetOpenAccessType::wHttpAt_NO_PROXY);
    EXPECT_THROW(http.Get(remote), EALHTTPClientException) << "goes direct, not via proxy";
    EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST_F(WinHttpClientTest, RedirectsAreFollowedAndReportedUnlessDisabled) {
    server.addFile("/liveries/new.txt", "the list");
    server.setRedirect("/liveries/old.txt", 301, "new.txt");
    std::vector<std::string> redirects;
    std::vector<std::uint32_t> statuses;
    http.OnRedirect = [&](TALHTTPClient&, const std::string& newUrl) { redirects.push_back(newUrl); };
    http.OnStatusChange = [&](TALHTTPClient&, std::uint32_t status, const void* info, std::uint32_t length) {
        statuses.push_back(status);
        if (status == 0x4000) {
            EXPECT_EQ(std::string(static_cast<const char*>(info), length), server.url("/liveries/new.txt"));
        }
    };
    EXPECT_EQ(http.Get(server.url("/liveries/old.txt")), "the list");
    EXPECT_EQ(redirects, std::vector<std::string>{server.url("/liveries/new.txt")});
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses.front(), 0x1u) << "resolving name first";
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), 0x10u), statuses.end()) << "sending request";

    http.setInternetOptions({Option::wHttpIo_Keep_connection, Option::wHttpIo_No_auto_redirect});
    const EALHTTPClientException e = raised([&] { http.Get(server.url("/liveries/old.txt")); });
    EXPECT_EQ(e.StatusCode(), 301);
    EXPECT_STREQ(e.what(), ("Moved Permanently (301) - '" + server.url("/liveries/old.txt") + "'").c_str());
    EXPECT_EQ(redirects.size(), 1u);
}

TEST_F(WinHttpClientTest, RequestOptionsShapeTheRequest) {
    server.addFile("/a%20b.txt", "spaced");
    server.addFile("/a.txt", "a");
    EXPECT_EQ(http.Get(server.url("/a b.txt")), "spaced");
    EXPECT_EQ(server.lastRequest().target, "/a%20b.txt");

    http.setInternetOptions({Option::wHttpIo_REFRESH});
    EXPECT_EQ(http.RequestFlags(), 0x100u);
    http.Get(server.url("/a.txt"));
    http.Get(server.url("/a.txt"));
    EXPECT_EQ(server.lastRequest().header("Pragma"), "no-cache");
    EXPECT_EQ(server.lastRequest().header("Cache-Control"), "no-cache");
    const auto requests = server.requests();
    EXPECT_NE(requests[requests.size() - 1].connection, requests[requests.size() - 2].connection)
        << "without wHttpIo_Keep_connection every request has its own connection";

    http.setProtocolVersion(TALHTTPProtocolVersion::HTTPpv_1_0);
    TALHTTPResponseHeader header;
    std::ostringstream out;
    http.Get(server.url("/a.txt"), out, &header);
    EXPECT_EQ(server.lastRequest().version, "HTTP/1.0");
    EXPECT_EQ(out.str(), "a");
    EXPECT_EQ(header.RawHeaderText().rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    EXPECT_NE(header.RawHeaderText().find("\r\nContent-Length: 1\r\n"), std::string::npos);
    EXPECT_EQ(header.RawHeaderText().substr(header.RawHeaderText().size() - 4), "\r\n\r\n");
}

TEST_F(WinHttpClientTest, SessionKeepsCookiesUnlessTheyAreTurnedOff) {
    TestHttpResponse login;
    login.body = "welcome";
    login.headers.emplace_back("Set-Cookie", "session=abc; Path=/");
    server.setResponse("/login", login);
    server.addFile("/prod.txt", "list");

    http.Get(server.url("/login"));
    http.Get(server.url("/prod.txt"));
    EXPECT_EQ(server.lastRequest().header("Cookie"), "session=abc");

    http.setInternetOptions({Option::wHttpIo_Keep_connection, Option::wHttpIo_No_cookies});
    http.Get(server.url("/prod.txt"));
    EXPECT_FALSE(server.lastRequest().header("Cookie"));

    http.RequestHeader().setCookies({"skin=1", "fs=9"});
    http.Get(server.url("/prod.txt"));
    EXPECT_EQ(server.lastRequest().header("Cookie"), "skin=1; fs=9");
}

TEST_F(WinHttpClientTest, SecureOptionSpeaksTlsWithinTheConnectTimeout) {
    server.addFile("/a.txt", "plain");
    http.setInternetOptions({Option::wHttpIo_Keep_connection, Option::wHttpIo_SECURE});
    http.setConnectTimeout(300);
    const std::string url = server.url("/a.txt");
    // The plain server never answers the TLS handshake, so only the connect time-out ends it.
    const EALHTTPClientException e = raised([&] { http.Get(url); });
    EXPECT_EQ(std::string(e.what()), std::string("The operation timed out - URL:") + url);
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(server.requests().empty()) << "no plain HTTP request went out";
    EXPECT_EQ(http.RequestFlags(), 0x00800000u);
}

TEST_F(WinHttpClientTest, LargeBodiesGoUpInChunksWithProgressAfterEach) {
    server.addFile("/upload", "stored");
    const std::string body = allByteValues(100000);
    std::vector<std::pair<std::int32_t, std::int32_t>> progress;
    http.OnUploadProgress = [&](TALHTTPClient&, std::int32_t sent, std::int32_t total) {
        progress.emplace_back(sent, total);
    };
    http.setURL(server.url("/upload"));
    http.setRequestMethod(TALHTTPRequestMethod::HTTPrm_Post);
    std::istringstream in(body);
    std::ostringstream out;
    http.Execute(&in, out, nullptr);
    EXPECT_EQ(out.str(), "stored");
    EXPECT_EQ(progress, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                            {32768, 100000}, {65536, 100000}, {98304, 100000}, {100000, 100000}}));
    EXPECT_EQ(server.lastRequest().method, "POST");
    EXPECT_TRUE(server.lastRequest().body == body);

    progress.clear();
    http.setUploadBufferSize(-5); // ignored
    EXPECT_EQ(http.UploadBufferSize(), 32768);
    std::istringstream small("x=1");
    http.Execute(&small, out, nullptr);
    EXPECT_TRUE(progress.empty()) << "a body within UploadBufferSize goes in one piece";
    EXPECT_EQ(server.lastRequest().body, "x=1");
}

TEST_F(WinHttpClientTest, UploadToAServerThatStopsReadingEndsBySendTimeout) {
    TestHttpResponse deaf;
    deaf.stallReading = true;
    server.setResponse("/upload", deaf);
    const std::string body(32 * 1024 * 1024, 'z'); // far more than the socket buffers hold
    http.setSendTimeout(150);
    http.setURL(server.url("/upload"));
    http.setRequestMethod(TALHTTPRequestMethod::HTTPrm_Post);
    std::istringstream in(body);
    std::ostringstream out;
    const EALHTTPClientException e = raised([&] { http.Execute(&in, out, nullptr); });
    EXPECT_EQ(std::string(e.what()), std::string("The operation timed out - URL:") + server.url("/upload"));
    EXPECT_FALSE(http.Connected());
}

// A stream that claims more bytes than it can deliver.
class ShortStreamBuf : public std::streambuf {
public:
    explicit ShortStreamBuf(std::string data, std::streamoff claimed)
        : m_data(std::move(data)), m_claimed(claimed) {
        setg(m_data.data(), m_data.data(), m_data.data() + m_data.size());
    }

protected:
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode) override {
        if (dir == std::ios::end && off == 0) {
            m_atEnd = true;
            return m_claimed;
        }
        if (dir == std::ios::cur && off == 0)
            return m_atEnd ? m_claimed : gptr() - eback();
        if (dir == std::ios::beg && off == 0) {
            m_atEnd = false;
            setg(m_data.data(), m_data.data(), m_data.data() + m_data.size());
            return 0;
        }
        return pos_type(off_type(-1));
    }
    pos_type seekpos(pos_type pos, std::ios::openmode mode) override {
        return seekoff(off_type(pos), std::ios::beg, mode);
    }

private:
    std::string m_data;
    std::streamoff m_claimed;
    bool m_atEnd = false;
};

TEST_F(WinHttpClientTest, UploadStreamRunningDryRaisesAndClosesTheConnection) {
    server.addFile("/upload", "stored");
    server.addFile("/a.txt", "a");
    http.Get(server.url("/a.txt"));
    ShortStreamBuf buffer(allByteValues(40000), 100000);
    std::istream in(&buffer);
    http.setURL(server.url("/upload"));
    http.setRequestMethod(TALHTTPRequestMethod::HTTPrm_Post);
    std::ostringstream out;
    const EALHTTPClientException e = raised([&] { http.Execute(&in, out, nullptr); });
    EXPECT_STREQ(e.what(), "Invalid HTTP Request: Length is 0");
    EXPECT_EQ(e.StatusCode(), 0);
    EXPECT_FALSE(http.Connected());
    const int before = server.connectionCount();
    EXPECT_EQ(http.Get(server.url("/a.txt")), "a");
    EXPECT_EQ(server.connectionCount(), before + 1);
}

} // namespace
} // namespace sw
