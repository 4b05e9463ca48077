// Builds the sealed database image of the built-in data set, once per
// build: the very loader and SQLite that the program uses fill an
// in-memory database from resources/eqdata.dat, which is then compacted,
// serialized and sealed (src/db/database_image.h).
//   didedudu_make_image eqdata.dat eqdata.img
// Exits 1, writing nothing, when the data set does not load whole.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "db/equipment_database.h"

int main(int argc, char** argv) {
  using namespace didedudu;
  if (argc != 3) {
    std::fprintf(stderr, "usage: didedudu_make_image EQDATA IMAGE\n");
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)),
                         std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::fprintf(stderr, "didedudu_make_image: cannot read %s\n", argv[1]);
    return 1;
  }
  EquipmentDatabase db;
  EmbeddedRecordReader reader(data);
  if (!db.open()) {
    std::fprintf(stderr, "didedudu_make_image: cannot open a database\n");
    return 1;
  }
  const LoadSummary summary = db.loadRecords(reader, nullptr);
  if (!summary.committed || !summary.ended || summary.inserted == 0) {
    std::fprintf(stderr, "didedudu_make_image: %s did not load\n", argv[1]);
    return 1;
  }
  const Expected<std::string> image = db.sealedImage();
  if (!image.ok()) {
    std::fprintf(stderr, "didedudu_make_image: SQLite made no image: %s\n",
                 image.status().message().c_str());
    return 1;
  }
  // Written under another name first, so that a failed write never leaves
  // a half image for the next build to take.
  const std::string partial = std::string(argv[2]) + ".part";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(image->data(), static_cast<std::streamsize>(image->size()));
    if (!out) {
      std::fprintf(stderr, "didedudu_make_image: cannot write %s\n", argv[2]);
      return 1;
    }
  }
  if (std::rename(partial.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "didedudu_make_image: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
