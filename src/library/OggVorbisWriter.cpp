// libvorbis analysis loop: headers first, then blocks of float frames, then the end of stream.
#include "library/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

namespace rb::library {

Status OggVorbisWriter::write(const std::string& path, const std::vector<const float*>& channels, size_t frames,
                              int sampleRate, float quality, int serial,
                              const std::vector<std::pair<std::string, std::string>>& comments) {
  if (channels.empty() || channels.size() > 2) return Status::failure("the Vorbis writer takes one or two channels");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return Status::failure("cannot write " + path);

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, long(channels.size()), sampleRate, quality) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(file);
    return Status::failure("the Vorbis encoder refused its settings");
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const auto& [key, value] : comments) vorbis_comment_add_tag(&vc, key.c_str(), value.c_str());

  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);

  bool ioOk = true;
  // A failed write makes ioOk false for good: later pages are skipped, but encoding runs on to the
  // end, so the clean-up stays in one place.
  auto writePage = [&](const ogg_page& og) {
    ioOk = ioOk && std::fwrite(og.header, 1, size_t(og.header_len), file) == size_t(og.header_len);
    ioOk = ioOk && std::fwrite(og.body, 1, size_t(og.body_len), file) == size_t(og.body_len);
  };

  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&vd, &vc, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &headerComment);
  // The flush after the three headers forces out a page even if it is not full, because the Vorbis
  // mapping to Ogg wants audio to begin on a fresh page.
  ogg_stream_packetin(&os, &headerCode);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  // Moves whatever the encoder has ready from blocks to packets to pages. Pages are written only
  // once full, so the remainder waits in the stream for a later call or the final flush.
  auto drain = [&]() {
    ogg_packet op;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &op) == 1) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) writePage(og);
      }
    }
  };

  const size_t block = 1024;
  for (size_t i = 0; i < frames; i += block) {
    // The last block may be short: 2500 frames go in as 1024, 1024 and 452.
    const size_t n = std::min(block, frames - i);
    // The buffer is asked for anew each round, since libvorbis may move its storage between calls.
    float** buffer = vorbis_analysis_buffer(&vd, int(n));
    for (size_t c = 0; c < channels.size(); ++c)
      for (size_t j = 0; j < n; ++j) buffer[c][j] = channels[c][i + j];
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  // A count of 0 tells the encoder that the input has ended; the drain after it fetches the
  // remaining blocks, the last of which carries the end-of-stream mark.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose comes first in the expression so that it runs even after a failed write; its own result
  // counts because buffered data may reach the disk only here.
  ioOk = std::fclose(file) == 0 && ioOk;
  if (!ioOk) return Status::failure("cannot write " + path);
  return Status::success();
}

}  // namespace rb::library
