#pragma once

// Transport streams made by the tests with the FFmpeg libraries: several
// programs of one video stream each, every frame one flat colour that tells
// its program and its index, time stamps starting well after 0 as muxers
// commonly write them, key frames only every few frames and reordered
// frames between them.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <climits>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace ZnCGTest {

struct TransportStreamSpec {
  AVCodecID codec = AV_CODEC_ID_MPEG2VIDEO;
  int programs = 2;
  int frames = 50;
  int fps = 25;
  QSize size{64, 48};
  qint64 startMs = 1440;  // time stamp of the first frame
  int keyFrameInterval = 12;
};

// Frame index of program p in a colour of its own: hues around the circle,
// full brightness for program 0, half for program 1 and so on.
inline QColor programFrameColour(int program, int index, int frames) {
  return QColor::fromHsv((index * 360 / qMax(1, frames)) % 360, 255, 255 / (program + 1));
}

struct ProgramFrame {
  int program = -1;
  int index = -1;
};

// The program and frame whose colour is nearest the picture's centre.
inline ProgramFrame programFrameOf(const QImage& picture, int programs, int frames) {
  ProgramFrame best;
  if (picture.isNull())
    return best;
  const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
  int bestDistance = INT_MAX;
  for (int p = 0; p < programs; ++p) {
    for (int i = 0; i < frames; ++i) {
      const QColor f = programFrameColour(p, i, frames);
      const int d =
          qAbs(f.red() - c.red()) + qAbs(f.green() - c.green()) + qAbs(f.blue() - c.blue());
      if (d < bestDistance) {
        bestDistance = d;
        best = ProgramFrame{p, i};
      }
    }
  }
  return best;
}

namespace detail {

struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
};

inline bool drain(AVFormatContext* out, Encoder& encoder, qint64 startStamp, bool flushing) {
  if (flushing && avcodec_send_frame(encoder.context, nullptr) < 0)
    return false;
  AVPacket* packet = av_packet_alloc();
  bool ok = packet != nullptr;
  while (ok) {
    const int got = avcodec_receive_packet(encoder.context, packet);
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
      break;
    if (got < 0) {
      ok = false;
      break;
    }
    av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
    packet->pts += startStamp;
    packet->dts += startStamp;
    packet->stream_index = encoder.stream->index;
    ok = av_interleaved_write_frame(out, packet) >= 0;
  }
  av_packet_free(&packet);
  return ok;
}

inline bool openEncoder(AVFormatContext* out, const TransportStreamSpec& spec, int program,
                        Encoder& encoder) {
  const AVCodec* codec = avcodec_find_encoder(spec.codec);
  if (!codec)
    return false;
  encoder.stream = avformat_new_stream(out, nullptr);
  encoder.context = avcodec_alloc_context3(codec);
  if (!encoder.stream || !encoder.context)
    return false;
  AVCodecContext* c = encoder.context;
  c->width = spec.size.width();
  c->height = spec.size.height();
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->time_base = AVRational{1, spec.fps};
  c->framerate = AVRational{spec.fps, 1};
  c->gop_size = spec.keyFrameInterval;
  c->max_b_frames = 2;
  c->thread_count = 1;
  if (spec.codec == AV_CODEC_ID_H264) {
    av_opt_set(c->priv_data, "qp", "4", 0);
    av_opt_set(c->priv_data, "x264-params", "b-adapt=0:scenecut=0:keyint-min=1", 0);
  } else {
    // Flat frames keep their colours at the finest quantiser.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA;
  }
  if (out->oformat->flags & AVFMT_GLOBALHEADER)
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0 ||
      avcodec_parameters_from_context(encoder.stream->codecpar, c) < 0)
    return false;
  encoder.stream->time_base = AVRational{1, 90000};
  const int id = program + 1;
  AVProgram* avProgram = av_new_program(out, id);
  if (!avProgram)
    return false;
  av_program_add_stream_index(out, id, unsigned(encoder.stream->index));
  av_dict_set(&avProgram->metadata, "service_name", qPrintable(QStringLiteral("P%1").arg(id)), 0);
  av_dict_set(&avProgram->metadata, "service_provider", "Test", 0);
  return true;
}

// Frame index of program p as a YUV picture, converted the way a player
// converts it back.
inline AVFrame* colourFrame(const TransportStreamSpec& spec, int program, int index,
                            SwsContext* scaler) {
  QImage picture(spec.size, QImage::Format_ARGB32);
  picture.fill(programFrameColour(program, index, spec.frames));
  AVFrame* frame = av_frame_alloc();
  if (!frame)
    return nullptr;
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = spec.size.width();
  frame->height = spec.size.height();
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    return nullptr;
  }
  const uint8_t* planes[1] = {picture.constBits()};
  const int strides[1] = {int(picture.bytesPerLine())};
  sws_scale(scaler, planes, strides, 0, spec.size.height(), frame->data, frame->linesize);
  frame->pts = index;
  return frame;
}

}  // namespace detail

// False when a codec is missing or a step fails.
inline bool writeTransportStream(const QString& path, const TransportStreamSpec& spec) {
  AVFormatContext* out = nullptr;
  const QByteArray name = path.toUtf8();
  if (avformat_alloc_output_context2(&out, nullptr, "mpegts", name.constData()) < 0 || !out)
    return false;
  std::vector<detail::Encoder> encoders(size_t(spec.programs));
  SwsContext* scaler = sws_getContext(spec.size.width(), spec.size.height(), AV_PIX_FMT_BGRA,
                                      spec.size.width(), spec.size.height(), AV_PIX_FMT_YUV420P,
                                      SWS_POINT, nullptr, nullptr, nullptr);
  bool ok = scaler != nullptr;
  for (int p = 0; ok && p < spec.programs; ++p)
    ok = detail::openEncoder(out, spec, p, encoders[size_t(p)]);
  ok = ok && avio_open(&out->pb, name.constData(), AVIO_FLAG_WRITE) >= 0;
  ok = ok && avformat_write_header(out, nullptr) >= 0;
  const qint64 startStamp = spec.startMs * 90;
  for (int i = 0; ok && i < spec.frames; ++i) {
    for (int p = 0; ok && p < spec.programs; ++p) {
      detail::Encoder& encoder = encoders[size_t(p)];
      AVFrame* frame = detail::colourFrame(spec, p, i, scaler);
      if (spec.codec != AV_CODEC_ID_H264 && frame)
        frame->quality = encoder.context->global_quality;
      ok = frame && avcodec_send_frame(encoder.context, frame) >= 0 &&
           detail::drain(out, encoder, startStamp, false);
      av_frame_free(&frame);
    }
  }
  for (detail::Encoder& encoder : encoders)
    ok = ok && detail::drain(out, encoder, startStamp, true);
  if (ok)
    ok = av_write_trailer(out) >= 0;
  for (detail::Encoder& encoder : encoders)
    avcodec_free_context(&encoder.context);
  sws_freeContext(scaler);
  if (out->pb)
    avio_closep(&out->pb);
  avformat_free_context(out);
  return ok;
}

}  // namespace ZnCGTest
