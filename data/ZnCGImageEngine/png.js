// Synchronous PNG decoding for pictures given as data URLs: the browser
// decodes them only later, but an answer must be given at once.
(function (global) {
  'use strict';

  // ---- inflate (RFC 1951) ----
  function Huffman(lengths, count) {
    var maxBits = 0, i;
    for (i = 0; i < count; i++) if (lengths[i] > maxBits) maxBits = lengths[i];
    this.counts = new Uint16Array(16);
    this.symbols = new Uint16Array(count);
    for (i = 0; i < count; i++) this.counts[lengths[i]]++;
    this.counts[0] = 0;
    var offs = new Uint16Array(16);
    for (i = 1; i < 16; i++) offs[i] = offs[i - 1] + this.counts[i - 1];
    for (i = 0; i < count; i++) if (lengths[i]) this.symbols[offs[lengths[i]]++] = i;
  }

  function Inflater(data, pos) {
    this.data = data; this.pos = pos; this.bit = 0; this.bits = 0;
    this.out = new Uint8Array(Math.max(1024, data.length * 4)); this.len = 0;
  }
  Inflater.prototype.need = function (n) {
    while (this.bits < n) {
      if (this.pos >= this.data.length) throw new Error('truncated');
      this.bit |= this.data[this.pos++] << this.bits; this.bits += 8;
    }
  };
  Inflater.prototype.read = function (n) {
    if (n === 0) return 0;
    this.need(n);
    var v = this.bit & ((1 << n) - 1);
    this.bit >>>= n; this.bits -= n;
    return v;
  };
  Inflater.prototype.decode = function (h) {
    var code = 0, first = 0, index = 0;
    for (var len = 1; len < 16; len++) {
      code |= this.read(1);
      var count = h.counts[len];
      if (code - count < first) return h.symbols[index + (code - first)];
      index += count; first += count; first <<= 1; code <<= 1;
    }
    throw new Error('bad code');
  };
  Inflater.prototype.put = function (b) {
    if (this.len === this.out.length) {
      var bigger = new Uint8Array(this.out.length * 2); bigger.set(this.out); this.out = bigger;
    }
    this.out[this.len++] = b;
  };
  var LBASE = [3,4,5,6,7,8,9,10,11,13,15,17,19,23,27,31,35,43,51,59,67,83,99,115,131,163,195,227,258];
  var LEXT = [0,0,0,0,0,0,0,0,1,1,1,1,2,2,2,2,3,3,3,3,4,4,4,4,5,5,5,5,0];
  var DBASE = [1,2,3,4,5,7,9,13,17,25,33,49,65,97,129,193,257,385,513,769,1025,1537,2049,3073,4097,6145,8193,12289,16385,24577];
  var DEXT = [0,0,0,0,1,1,2,2,3,3,4,4,5,5,6,6,7,7,8,8,9,9,10,10,11,11,12,12,13,13];
  var ORDER = [16,17,18,0,8,7,9,6,10,5,11,4,12,3,13,2,14,1,15];
  var fixedL = null, fixedD = null;
  function fixedTables() {
    if (fixedL) return;
    var l = new Uint8Array(288), i;
    for (i = 0; i < 144; i++) l[i] = 8;
    for (; i < 256; i++) l[i] = 9;
    for (; i < 280; i++) l[i] = 7;
    for (; i < 288; i++) l[i] = 8;
    fixedL = new Huffman(l, 288);
    var d = new Uint8Array(30); for (i = 0; i < 30; i++) d[i] = 5;
    fixedD = new Huffman(d, 30);
  }
  Inflater.prototype.block = function (lh, dh) {
    for (;;) {
      var sym = this.decode(lh);
      if (sym < 256) { this.put(sym); continue; }
      if (sym === 256) return;
      sym -= 257;
      if (sym >= 29) throw new Error('bad length');
      var len = LBASE[sym] + this.read(LEXT[sym]);
      var ds = this.decode(dh);
      if (ds >= 30) throw new Error('bad distance');
      var dist = DBASE[ds] + this.read(DEXT[ds]);
      if (dist > this.len) throw new Error('distance too far');
      for (var k = 0; k < len; k++) this.put(this.out[this.len - dist]);
    }
  };
  Inflater.prototype.dynamic = function () {
    var hlit = this.read(5) + 257, hdist = this.read(5) + 1, hclen = this.read(4) + 4, i;
    var cl = new Uint8Array(19);
    for (i = 0; i < hclen; i++) cl[ORDER[i]] = this.read(3);
    var ch = new Huffman(cl, 19);
    var lens = new Uint8Array(hlit + hdist);
    for (i = 0; i < hlit + hdist;) {
      var sym = this.decode(ch), rep = 0, val = 0;
      if (sym < 16) { lens[i++] = sym; continue; }
      if (sym === 16) { if (i === 0) throw new Error('bad repeat'); val = lens[i - 1]; rep = 3 + this.read(2); }
      else if (sym === 17) rep = 3 + this.read(3);
      else rep = 11 + this.read(7);
      if (i + rep > hlit + hdist) throw new Error('bad lengths');
      while (rep--) lens[i++] = val;
    }
    this.block(new Huffman(lens.subarray(0, hlit), hlit), new Huffman(lens.subarray(hlit), hdist));
  };
  Inflater.prototype.run = function () {
    var last;
    do {
      last = this.read(1);
      var type = this.read(2);
      if (type === 0) {
        this.bit = 0; this.bits = 0;
        if (this.pos + 4 > this.data.length) throw new Error('truncated');
        var n = this.data[this.pos] | (this.data[this.pos + 1] << 8);
        this.pos += 4;
        if (this.pos + n > this.data.length) throw new Error('truncated');
        for (var k = 0; k < n; k++) this.put(this.data[this.pos++]);
      } else if (type === 1) { fixedTables(); this.block(fixedL, fixedD); }
      else if (type === 2) this.dynamic();
      else throw new Error('bad block');
    } while (!last);
    return this.out.subarray(0, this.len);
  };
  function zlibInflate(bytes) {
    if (bytes.length < 2) throw new Error('truncated');
    return new Inflater(bytes, 2).run();
  }

  // ---- PNG ----
  function u32(b, p) { return ((b[p] << 24) | (b[p + 1] << 16) | (b[p + 2] << 8) | b[p + 3]) >>> 0; }
  function paeth(a, b, c) {
    var p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
  }

  // Returns {width, height, rgba: Uint8ClampedArray} or null.
  function decodePng(bytes) {
    try {
      var sig = [137, 80, 78, 71, 13, 10, 26, 10];
      for (var s = 0; s < 8; s++) if (bytes[s] !== sig[s]) return null;
      var p = 8, w = 0, h = 0, depth = 0, ctype = 0, interlace = 0, palette = null, trns = null, idat = [], idatLen = 0;
      while (p + 8 <= bytes.length) {
        var len = u32(bytes, p), type = String.fromCharCode(bytes[p + 4], bytes[p + 5], bytes[p + 6], bytes[p + 7]);
        var d = p + 8;
        if (d + len > bytes.length) return null;
        if (type === 'IHDR') { w = u32(bytes, d); h = u32(bytes, d + 4); depth = bytes[d + 8]; ctype = bytes[d + 9]; interlace = bytes[d + 12]; }
        else if (type === 'PLTE') palette = bytes.subarray(d, d + len);
        else if (type === 'tRNS') trns = bytes.subarray(d, d + len);
        else if (type === 'IDAT') { idat.push(bytes.subarray(d, d + len)); idatLen += len; }
        else if (type === 'IEND') break;
        p = d + len + 4;
      }
      if (!w || !h || interlace !== 0 || w * h > 64 * 1024 * 1024) return null;
      var channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype];
      if (!channels || [1, 2, 4, 8, 16].indexOf(depth) < 0) return null;
      var all = new Uint8Array(idatLen), o = 0;
      idat.forEach(function (c) { all.set(c, o); o += c.length; });
      var raw = zlibInflate(all);
      var bpp = Math.max(1, (channels * depth) >> 3), stride = (w * channels * depth + 7) >> 3;
      if (raw.length < h * (stride + 1)) return null;
      var cur = new Uint8Array(stride), prev = new Uint8Array(stride);
      var rgba = new Uint8ClampedArray(w * h * 4);
      for (var y = 0; y < h; y++) {
        var f = raw[y * (stride + 1)], base = y * (stride + 1) + 1, x;
        for (x = 0; x < stride; x++) {
          var a = x >= bpp ? cur[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0, v = raw[base + x];
          if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1; else if (f === 4) v += paeth(a, b, c);
          cur[x] = v & 255;
        }
        for (x = 0; x < w; x++) {
          var q = (y * w + x) * 4, r, g, bl, al = 255;
          var sample = function (i) {
            if (depth === 16) return cur[i * 2];
            if (depth === 8) return cur[i];
            var bitPos = i * depth, byte = cur[bitPos >> 3], shift = 8 - depth - (bitPos & 7);
            return (byte >> shift) & ((1 << depth) - 1);
          };
          if (ctype === 3) {
            var idx = sample(x);
            r = palette ? palette[idx * 3] : 0; g = palette ? palette[idx * 3 + 1] : 0; bl = palette ? palette[idx * 3 + 2] : 0;
            if (trns && idx < trns.length) al = trns[idx];
          } else if (ctype === 0 || ctype === 4) {
            var gv = sample(x * channels);
            if (depth < 8) gv = Math.round(gv * 255 / ((1 << depth) - 1));
            r = g = bl = gv;
            if (ctype === 4) al = sample(x * channels + 1);
          } else {
            r = sample(x * channels); g = sample(x * channels + 1); bl = sample(x * channels + 2);
            if (ctype === 6) al = sample(x * channels + 3);
          }
          rgba[q] = r; rgba[q + 1] = g; rgba[q + 2] = bl; rgba[q + 3] = al;
        }
        var t = prev; prev = cur; cur = t;
      }
      return { width: w, height: h, rgba: rgba };
    } catch (e) {
      return null;
    }
  }

  function base64ToBytes(text) {
    var bin = atob(text), out = new Uint8Array(bin.length);
    for (var i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
    return out;
  }

  var cache = {};
  // A canvas holding the picture of a PNG data URL, or null.
  global.znPictureCanvas = function (src) {
    if (cache.hasOwnProperty(src)) return cache[src];
    var result = null;
    var marker = src.indexOf('base64,');
    if (marker >= 0) {
      var png = null;
      try { png = decodePng(base64ToBytes(src.substring(marker + 7))); } catch (e) { png = null; }
      if (png) {
        var c = document.createElement('canvas');
        c.width = png.width; c.height = png.height;
        c.getContext('2d').putImageData(new ImageData(png.rgba, png.width, png.height), 0, 0);
        result = c;
      }
    }
    if (Object.keys(cache).length > 256) cache = {};
    cache[src] = result;
    return result;
  };
  global.znDecodePng = decodePng;
})(window);
