// The limit for the compressed relay: reads a file of one deflate stream
// (a zlib header, a flush every line, as a game writes it) and only
// inflates it, in the chunks a receive brings, timing the inflate alone.
//   inflate_only FILE   prints "TEXT_BYTES SECONDS"
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: inflate_only FILE\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string wire((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return 1;
  constexpr size_t kChunk = 64 * 1024;
  std::vector<unsigned char> out(kChunk);
  unsigned long long text = 0;
  unsigned checksum = 0;
  const auto start = std::chrono::steady_clock::now();
  for (size_t at = 0; at < wire.size(); at += kChunk) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(wire.data() + at));
    z.avail_in = static_cast<uInt>(std::min(kChunk, wire.size() - at));
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int rc = inflate(&z, Z_SYNC_FLUSH);
      if (rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END) return 1;
      text += out.size() - z.avail_out;
      checksum += out[0];  // the output is looked at
      if (rc == Z_STREAM_END) break;
    } while (z.avail_out == 0);
  }
  const double seconds = std::chrono::duration<double>(
                             std::chrono::steady_clock::now() - start)
                             .count();
  inflateEnd(&z);
  std::printf("%llu %.6f %u\n", text, seconds, checksum & 1);
  return 0;
}
