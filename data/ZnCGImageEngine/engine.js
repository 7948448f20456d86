// The text engine page: holds one rich text, applies style commands to the
// whole of it, and paints its browser layout onto a canvas run by run, so
// that the picture matches what the rich text editor shows. Every function
// answers synchronously, as the value of the call.
(function (global) {
  'use strict';

  var content = null;   // #content: alignment, direction and spacing live here
  var stage = null;

  function ready() {
    if (!content) { content = document.getElementById('content'); stage = document.getElementById('stage'); }
    return content;
  }

  // The style of the whole text sits on one wrapper element inside the
  // content, so that getContent returns it with the HTML.
  function wrapper() {
    var c = ready();
    var first = c.firstElementChild;
    if (c.childNodes.length === 1 && first && first.classList.contains('zn-text')) return first;
    var w = document.createElement('div');
    w.className = 'zn-text';
    while (c.firstChild) w.appendChild(c.firstChild);
    c.appendChild(w);
    return w;
  }

  // Removes a property from every element inside the wrapper, so that the
  // wrapper's value holds for the whole text; unwraps the tags that imply it.
  function clearBelow(w, property, tags) {
    var all = w.querySelectorAll('*');
    for (var i = 0; i < all.length; i++) {
      all[i].style.removeProperty(property);
      if (all[i].getAttribute('style') === '') all[i].removeAttribute('style');
    }
    if (!tags) return;
    var found = w.querySelectorAll(tags);
    for (var j = found.length - 1; j >= 0; j--) {
      var el = found[j];
      while (el.firstChild) el.parentNode.insertBefore(el.firstChild, el);
      el.parentNode.removeChild(el);
    }
  }

  function setWhole(property, value, tags) {
    var w = wrapper();
    clearBelow(w, property, tags);
    if (value === null) w.style.removeProperty(property); else w.style.setProperty(property, value);
  }

  function escapeHtml(text) {
    return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }

  function textToHtml(text) {
    return escapeHtml(text).replace(/\r\n|\n\r|\r|\n/g, '<br>');
  }

  // Stored HTML comes from project files: parse it inert and drop anything
  // that could run script before it enters the live document.
  var BLOCKED = 'script,iframe,frame,object,embed,link,meta,base,style,form';
  function sanitize(html) {
    var tpl = document.createElement('template');
    tpl.innerHTML = html;
    var blocked = tpl.content.querySelectorAll(BLOCKED);
    for (var i = 0; i < blocked.length; i++) blocked[i].parentNode.removeChild(blocked[i]);
    var all = tpl.content.querySelectorAll('*');
    for (var j = 0; j < all.length; j++) {
      var attrs = all[j].attributes;
      for (var k = attrs.length - 1; k >= 0; k--) {
        var name = attrs[k].name.toLowerCase(), value = attrs[k].value.replace(/\s+/g, '').toLowerCase();
        if (name.indexOf('on') === 0 || ((name === 'src' || name === 'href' || name === 'xlink:href') &&
            value.indexOf('javascript:') === 0)) {
          all[j].removeAttribute(attrs[k].name);
        }
      }
    }
    return tpl.content;
  }

  function setHtml(element, html) {
    element.textContent = '';
    element.appendChild(sanitize(html));
  }

  global.setContent = function (html) { setHtml(ready(), html); };

  global.replaceAllText = function (text) {
    var w = wrapper();
    w.innerHTML = textToHtml(text);
  };

  global.addText = function (text) {
    var w = wrapper();
    w.insertAdjacentHTML('beforeend', textToHtml(text));
  };

  global.insertImage = function (name, canResize, alignment, id, width, height) {
    var w = wrapper();
    var span = document.createElement('span');
    span.className = 'zn-column';
    span.id = id;
    span.setAttribute('data-column', name);
    span.setAttribute('data-resize', String(canResize ? 1 : 0));
    span.setAttribute('data-align', String(alignment));
    span.setAttribute('data-width', String(width));
    span.setAttribute('data-height', String(height));
    span.textContent = '##' + name + '##';
    w.appendChild(span);
  };

  global.setJustifyLeft = function () { ready().style.textAlign = 'left'; };
  global.setJustifyRight = function () { ready().style.textAlign = 'right'; };
  global.setJustifyCenter = function () { ready().style.textAlign = 'center'; };

  global.setWritingMode = function (mode) {
    var modes = { 0: 'horizontal-tb', 1: 'vertical-rl', 2: 'vertical-lr' };
    ready().style.writingMode = modes[mode] || 'horizontal-tb';
  };

  global.setLetterSpacing = function (spacing) { ready().style.letterSpacing = spacing; };

  global.setBold = function (on) { setWhole('font-weight', on ? 'bold' : 'normal', 'b,strong'); };
  global.setItalic = function (on) { setWhole('font-style', on ? 'italic' : 'normal', 'i,em'); };
  global.setUnderline = function (on) {
    setWhole('text-decoration', on ? 'underline' : 'none', 'u');
  };
  global.setForeColor = function (colour) {
    setWhole('color', colour, null);
    var fonts = wrapper().querySelectorAll('font[color]');
    for (var i = 0; i < fonts.length; i++) fonts[i].removeAttribute('color');
  };
  global.setFontSize = function (size) {
    setWhole('font-size', size + 'pt', null);
    var fonts = wrapper().querySelectorAll('font[size]');
    for (var i = 0; i < fonts.length; i++) fonts[i].removeAttribute('size');
  };
  global.setFontName = function (family) {
    setWhole('font-family', '"' + family.replace(/"/g, '') + '"', null);
    var fonts = wrapper().querySelectorAll('font[face]');
    for (var i = 0; i < fonts.length; i++) fonts[i].removeAttribute('face');
  };
  global.setTextShadow = function (x, y, colour, enabled) {
    setWhole('text-shadow', enabled ? (x + 'px ' + y + 'px 0px ' + colour) : null, null);
  };
  // Outline type 1: laid behind the glyphs; 0: only over the glyphs.
  global.setTextStroke = function (width, colour, enabled, type) {
    var w = wrapper();
    clearBelow(w, '-webkit-text-stroke', null);
    clearBelow(w, '--zn-stroke-type', null);
    if (!enabled || !(width > 0)) {
      w.style.removeProperty('-webkit-text-stroke');
      w.style.removeProperty('--zn-stroke-type');
      return;
    }
    w.style.setProperty('-webkit-text-stroke', width + 'px ' + colour);
    w.style.setProperty('--zn-stroke-type', type ? '1' : '0');
  };

  global.getContent = function () { return ready().innerHTML; };

  // Column titles between "##" markers, in order of appearance.
  function headersOf(text) {
    var names = [], re = /##([^#]+?)##/g, m;
    while ((m = re.exec(text)) !== null) names.push(m[1]);
    return names;
  }
  global.getHeaders = function () { return headersOf(ready().textContent).join('@'); };

  // ---- painting ----

  var baselineCache = {};
  // Distance from the top of a line box's content area to the baseline.
  function ascentOf(font) {
    if (baselineCache.hasOwnProperty(font)) return baselineCache[font];
    var probe = document.getElementById('probe');
    probe.style.font = font;
    probe.innerHTML = '<span>Hg国</span><span style="display:inline-block;width:1px;height:0;vertical-align:baseline"></span>';
    var text = probe.firstChild, mark = probe.lastChild;
    var ascent = mark.getBoundingClientRect().top - text.getBoundingClientRect().top;
    probe.innerHTML = '';
    baselineCache[font] = ascent;
    return ascent;
  }

  function underlined(el) {
    for (var e = el; e && e !== content; e = e.parentElement) {
      var line = getComputedStyle(e).textDecorationLine || '';
      if (line.indexOf('underline') >= 0) return true;
    }
    return false;
  }

  function parseShadow(text) {
    if (!text || text === 'none') return null;
    // Computed form: "rgb(r, g, b) Xpx Ypx Bpx"
    var colour = (text.match(/rgba?\([^)]*\)/) || ['rgb(0,0,0)'])[0];
    var nums = text.replace(colour, '').trim().split(/\s+/).map(parseFloat);
    return { colour: colour, x: nums[0] || 0, y: nums[1] || 0, blur: nums[2] || 0 };
  }

  function styleOf(el) {
    var cs = getComputedStyle(el);
    var font = cs.fontStyle + ' ' + cs.fontWeight + ' ' + cs.fontSize + ' ' + cs.fontFamily;
    return {
      font: font,
      size: parseFloat(cs.fontSize),
      colour: cs.color,
      shadow: parseShadow(cs.textShadow),
      strokeWidth: parseFloat(cs.webkitTextStrokeWidth) || 0,
      strokeColour: cs.webkitTextStrokeColor,
      strokeType: (cs.getPropertyValue('--zn-stroke-type') || '1').trim(),
      underline: underlined(el),
      spacing: parseFloat(cs.letterSpacing) || 0,
      ascent: ascentOf(font)
    };
  }

  // The browser sets CJK punctuation of vertical text in its vertical
  // forms; a canvas draws only across, so it is given those forms.
  var VERTICAL_FORMS = {
    '，': '︐', '、': '︑', '。': '︒', '：': '︓', '；': '︔', '！': '︕', '？': '︖', '〖': '︗', '〗': '︘',
    '（': '︵', '）': '︶', '｛': '︷', '｝': '︸', '〔': '︹', '〕': '︺', '【': '︻', '】': '︼', '《': '︽',
    '》': '︾', '〈': '︿', '〉': '﹀', '「': '﹁', '」': '﹂', '『': '﹃', '』': '﹄', '［': '﹇', '］': '﹈'
  };

  function isUpright(ch) {
    var c = ch.codePointAt(0);
    return c >= 0x2E80;  // CJK and other wide scripts stand upright in vertical text
  }

  // Moves the context so that a glyph drawn at (0, 0) lands where the layout
  // put it; sideways glyphs of vertical text are turned a quarter clockwise.
  function placeGlyph(ctx, g) {
    var r = g.rect, st = g.st;
    ctx.font = st.font;
    if (!g.vertical) {
      ctx.textAlign = 'left';
      ctx.textBaseline = 'alphabetic';
      ctx.translate(r.left, r.top + st.ascent);
    } else if (isUpright(g.ch)) {
      // The advance is the em box; letter spacing follows it.
      ctx.textAlign = 'center';
      ctx.textBaseline = 'middle';
      ctx.translate(r.left + r.width / 2, r.top + Math.max(0, r.height - st.spacing) / 2);
    } else {
      ctx.textAlign = 'left';
      ctx.textBaseline = 'middle';
      ctx.translate(r.left + r.width / 2, r.top);
      ctx.rotate(Math.PI / 2);
    }
  }

  // The underline of one character, in page pixels: below the baseline
  // across, on the left of the column in vertical text. Its ends are whole
  // pixels, so the pieces of a run meet without seams.
  function underlineOf(ctx, g, dx, dy) {
    var st = g.st, r = g.rect, thickness = Math.max(1, st.size / 15);
    if (!g.vertical) {
      var x0 = Math.round(r.left), x1 = Math.round(r.left + r.width);
      ctx.fillRect(x0 + dx, r.top + st.ascent + st.size / 10 + dy, x1 - x0, thickness);
      return;
    }
    var y0 = Math.round(r.top), y1 = Math.round(r.top + r.height);
    ctx.fillRect(r.left + r.width / 2 - st.size / 2 - st.size / 10 - thickness + dx, y0 + dy, thickness, y1 - y0);
  }

  function eachGlyph(ctx, glyphs, draw) {
    for (var i = 0; i < glyphs.length; i++) {
      ctx.save();
      placeGlyph(ctx, glyphs[i]);
      draw(glyphs[i]);
      ctx.restore();
    }
  }

  function strokeBehind(st) { return st.strokeWidth > 0 && st.strokeType !== '0'; }

  // Shadows of all the text lie below all the text, as in the browser: one
  // layer in the shadow colours, shifted by each run's offset.
  function paintShadows(ctx, glyphs) {
    eachGlyph(ctx, glyphs, function (g) {
      var sh = g.st.shadow;
      if (!sh) return;
      ctx.fillStyle = sh.colour;
      ctx.strokeStyle = sh.colour;
      if (sh.blur > 0) ctx.filter = 'blur(' + (sh.blur / 2) + 'px)';
      if (g.st.underline) {
        ctx.save();
        ctx.setTransform(1, 0, 0, 1, 0, 0);
        underlineOf(ctx, g, sh.x, sh.y);
        ctx.restore();
      }
      if (g.space) return;
      // Offsets are in page pixels: undo the glyph's turn for them.
      var t = ctx.getTransform();
      ctx.setTransform(t.a, t.b, t.c, t.d, t.e + sh.x, t.f + sh.y);
      if (strokeBehind(g.st)) {
        ctx.lineJoin = 'round';
        ctx.lineWidth = g.st.strokeWidth * 2;
        ctx.strokeText(g.glyph, 0, 0);
      }
      ctx.fillText(g.glyph, 0, 0);
    });
  }

  // Outline type 1 (behind): every outline first, twice the width so that
  // its outer half shows around the glyphs; then the glyphs; then outline
  // type 0 only over pixels the glyphs already cover.
  function paintText(ctx, items) {
    var glyphs = items.filter(function (it) { return !it.img; });
    eachGlyph(ctx, glyphs, function (g) {
      if (g.space || !strokeBehind(g.st)) return;
      ctx.lineJoin = 'round';
      ctx.lineWidth = g.st.strokeWidth * 2;
      ctx.strokeStyle = g.st.strokeColour;
      ctx.strokeText(g.glyph, 0, 0);
    });
    for (var i = 0; i < items.length; i++) {
      var it = items[i];
      if (it.img) { ctx.drawImage(it.src, it.rect.left, it.rect.top, it.rect.width, it.rect.height); continue; }
      ctx.fillStyle = it.st.colour;
      if (it.st.underline) underlineOf(ctx, it, 0, 0);
      if (it.space) continue;
      ctx.save();
      placeGlyph(ctx, it);
      ctx.fillText(it.glyph, 0, 0);
      ctx.restore();
    }
    ctx.save();
    ctx.globalCompositeOperation = 'source-atop';
    eachGlyph(ctx, glyphs, function (g) {
      if (g.space || !(g.st.strokeWidth > 0) || strokeBehind(g.st)) return;
      ctx.lineJoin = 'round';
      ctx.lineWidth = g.st.strokeWidth * 2;
      ctx.strokeStyle = g.st.strokeColour;
      ctx.strokeText(g.glyph, 0, 0);
    });
    ctx.restore();
  }

  function relative(rect, origin) {
    return { left: rect.left - origin.left, top: rect.top - origin.top, width: rect.width, height: rect.height };
  }

  // Characters of one text node with the boxes the layout gave them. Spaces
  // are kept only for the underline; line breaks never.
  function collectText(items, node, origin, vertical) {
    var text = node.data;
    if (!text) return;
    var st = styleOf(node.parentElement);
    var range = document.createRange();
    for (var i = 0; i < text.length;) {
      var n = text.codePointAt(i) > 0xFFFF ? 2 : 1;
      var ch = text.substr(i, n);
      var space = /\s/.test(ch);
      if (!space || (st.underline && ch !== '\n' && ch !== '\r')) {
        range.setStart(node, i);
        range.setEnd(node, i + n);
        var rects = range.getClientRects();
        if (rects.length) {
          var glyph = vertical && isUpright(ch) ? (VERTICAL_FORMS[ch] || ch) : ch;
          items.push({ ch: ch, glyph: glyph, rect: relative(rects[0], origin), st: st, vertical: vertical,
                       space: space });
        }
      }
      i += n;
    }
  }

  function imageSource(img) {
    if (img.complete && img.naturalWidth > 0) return img;
    return global.znPictureCanvas(img.getAttribute('src') || '');
  }

  function collectImage(items, img, origin) {
    var src = imageSource(img);
    if (!src) return;
    var r = img.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) return;
    items.push({ img: true, src: src, rect: relative(r, origin) });
  }

  function sameLine(a, b, vertical) {
    var ra = a.rect, rb = b.rect;
    if (vertical) return rb.top >= ra.top && rb.left < ra.left + ra.width && rb.left + rb.width > ra.left;
    return rb.left >= ra.left && rb.top < ra.top + ra.height && rb.top + rb.height > ra.top;
  }

  // A space is underlined only between words of one line, also when the
  // next word starts another element; spaces ending a line are not.
  function dropTrailingSpaces(items, vertical) {
    var out = [], next = null;
    for (var i = items.length - 1; i >= 0; i--) {
      var it = items[i];
      if (!it.space) { next = it; out.push(it); continue; }
      if (next && sameLine(it, next, vertical)) out.push(it);
    }
    return out.reverse();
  }

  function collect(root, origin, vertical) {
    var items = [];
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, null, false);
    for (var node = walker.nextNode(); node; node = walker.nextNode()) {
      if (node.nodeType === Node.TEXT_NODE) collectText(items, node, origin, vertical);
      else if (node.tagName === 'IMG') collectImage(items, node, origin);
    }
    return dropTrailingSpaces(items, vertical);
  }

  function pixels(value) {
    var v = parseFloat(value);
    return v > 0 ? v : 0;
  }

  // A picture given as a data URL is decoded by the browser only later, so
  // the layout would give it no size yet: lend it its decoded size for this
  // render, keeping a given width or height and the picture's proportions.
  function sizeUndecodedPictures(root) {
    var lent = [], imgs = root.querySelectorAll('img');
    for (var i = 0; i < imgs.length; i++) {
      var img = imgs[i];
      if (img.complete && img.naturalWidth > 0) continue;
      var pic = global.znPictureCanvas(img.getAttribute('src') || '');
      if (!pic || !pic.width || !pic.height) continue;
      var w = pixels(img.style.width) || pixels(img.getAttribute('width'));
      var h = pixels(img.style.height) || pixels(img.getAttribute('height'));
      if (w && h) continue;
      if (!w && !h) { w = pic.width; h = pic.height; }
      else if (!w) w = h * pic.width / pic.height;
      else h = w * pic.height / pic.width;
      lent.push({ img: img, style: img.getAttribute('style') });
      img.style.width = w + 'px';
      img.style.height = h + 'px';
    }
    return lent;
  }

  function giveBack(lent) {
    lent.forEach(function (l) {
      if (l.style === null) l.img.removeAttribute('style'); else l.img.setAttribute('style', l.style);
    });
  }

  function render(width, height) {
    var c = ready();
    width = Math.max(1, width | 0);
    height = Math.max(1, height | 0);
    stage.style.width = width + 'px';
    stage.style.height = height + 'px';
    c.style.width = width + 'px';
    c.style.height = height + 'px';
    var lent = sizeUndecodedPictures(c);
    var origin = c.getBoundingClientRect();
    var vertical = (getComputedStyle(c).writingMode || '').indexOf('vertical') === 0;
    var items = collect(c, origin, vertical);
    giveBack(lent);
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    var ctx = canvas.getContext('2d');
    paintShadows(ctx, items.filter(function (it) { return !it.img; }));
    var text = document.createElement('canvas');
    text.width = width;
    text.height = height;
    paintText(text.getContext('2d'), items);
    ctx.drawImage(text, 0, 0);
    return canvas.toDataURL('image/png');
  }

  global.getPixmapBySize = function (width, height) { return render(width, height); };

  // ---- data rows ----

  function pictureElement(dataUrl, column) {
    var img = document.createElement('img');
    img.setAttribute('src', dataUrl);
    var pic = global.znPictureCanvas(dataUrl);
    var w = column ? parseInt(column.getAttribute('data-width'), 10) : -1;
    var h = column ? parseInt(column.getAttribute('data-height'), 10) : -1;
    if (!(w > 0) && pic) w = pic.width;
    if (!(h > 0) && pic) h = pic.height;
    if (w > 0) img.style.width = w + 'px';
    if (h > 0) img.style.height = h + 'px';
    var align = column ? parseInt(column.getAttribute('data-align'), 10) : 4;
    img.style.verticalAlign = align === 1 ? 'top' : (align === 2 ? 'middle' : 'baseline');
    return img;
  }

  function isPicture(value) { return /^data:image\/[a-z]+;base64,/.test(value); }

  // Text cells arrive HTML-escaped; they are shown as the text they stand
  // for and never parsed, so a cell holding markup stays text.
  var CELL_ENTITIES = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'" };
  function cellText(value) {
    return value.replace(/&(amp|lt|gt|quot|#39);/g, function (m, name) { return CELL_ENTITIES[name]; });
  }

  // A row names a text cell "##title##", a picture or an empty cell by the
  // bare title; null when the row has nothing for the title.
  function rowValue(row, title) {
    var marked = '##' + title + '##';
    if (row.hasOwnProperty(marked)) return String(row[marked]);
    if (row.hasOwnProperty(title)) return String(row[title]);
    return null;
  }

  function cellNode(value, column) {
    return isPicture(value) ? pictureElement(value, column) : document.createTextNode(cellText(value));
  }

  // Replaces the "##title##" markers of text nodes and the placeholders by
  // the row's values. Markers are found in the template only, never in a
  // value just put in.
  function fillRow(root, row) {
    var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null, false), nodes = [];
    for (var n = walker.nextNode(); n; n = walker.nextNode()) {
      if (!n.parentElement || !n.parentElement.closest('span.zn-column')) nodes.push(n);
    }
    nodes.forEach(function (node) {
      var parts = node.data.split(/(##[^#]+?##)/);
      if (parts.length === 1) return;
      var frag = document.createDocumentFragment();
      parts.forEach(function (part) {
        var marker = /^##([^#]+?)##$/.exec(part);
        var value = marker ? rowValue(row, marker[1]) : null;
        if (value !== null) frag.appendChild(cellNode(value, null));
        else if (part) frag.appendChild(document.createTextNode(part));
      });
      node.parentNode.replaceChild(frag, node);
    });
    var columns = root.querySelectorAll('span.zn-column');
    for (var i = 0; i < columns.length; i++) {
      var col = columns[i], value = rowValue(row, col.getAttribute('data-column'));
      if (value === null) continue;
      col.textContent = '';
      col.appendChild(cellNode(value, col));
    }
  }

  global.getPixmaps = function (template, rowJson, type, width, height, spare, align) {
    var row = {};
    try { row = JSON.parse(rowJson) || {}; } catch (e) { row = {}; }
    var c = ready();
    // A row owes nothing to the text layer rendered last: its direction and
    // spacing are set aside with the content while the row is drawn.
    var saved = c.innerHTML;
    var savedStyle = { textAlign: c.style.textAlign, writingMode: c.style.writingMode,
                       letterSpacing: c.style.letterSpacing };
    setHtml(c, template);
    fillRow(c, row);
    if (align & 2) c.style.textAlign = 'right';
    else if (align & 4) c.style.textAlign = 'center';
    else c.style.textAlign = 'left';
    c.style.writingMode = 'horizontal-tb';
    c.style.letterSpacing = '';
    var url = render(width, height);
    setHtml(c, saved);
    for (var key in savedStyle) c.style[key] = savedStyle[key];
    return url;
  };

  global.znHeadersOf = headersOf;
})(window);
