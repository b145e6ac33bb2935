// bench_curl_floor: the least a libcurl client can do for the pages the benchmark compares:
// one easy handle (one connection), every page fetched in turn and thrown away.
//
// usage: bench_curl_floor URL_BEFORE_NUMBER FIRST LAST
#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

size_t Discard(char*, size_t size, size_t count, void* total) {
  *static_cast<size_t*>(total) += size * count;
  return size * count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s URL_BEFORE_NUMBER FIRST LAST\n", argv[0]);
    return 64;
  }
  const std::string before = argv[1];
  const long long first = std::atoll(argv[2]);
  const long long last = std::atoll(argv[3]);
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* curl = curl_easy_init();
  size_t total = 0;
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &total);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
  int failed = 0;
  for (long long n = first; n <= last; ++n) {
    const std::string url = before + std::to_string(n);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    long code = 0;
    if (curl_easy_perform(curl) != CURLE_OK ||
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code != 200) {
      ++failed;
    }
  }
  curl_easy_cleanup(curl);
  curl_global_cleanup();
  if (failed > 0) {
    std::fprintf(stderr, "bench_curl_floor: %d pages failed\n", failed);
    return 1;
  }
  std::fprintf(stderr, "bench_curl_floor: %zu bytes\n", total);
  return 0;
}
