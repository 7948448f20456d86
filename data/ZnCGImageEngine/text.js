// What the text engine page and the rich text editor page share, so that a
// text looks the same in both: the safe reading of stored HTML, the whole-
// text style form, the column placeholders, the room kept for outlines and
// shadows, and the painting of a laid-out text run by run onto a canvas.
(function(global) {
'use strict';

var ZnText = {};

// ---- content ----

function escapeHtml(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

ZnText.textToHtml = function(text) {
  return escapeHtml(text).replace(/\r\n|\n\r|\r|\n/g, '<br>');
};

// Stored HTML comes from project files: parse it inert and drop anything
// that could run script before it enters the live document.
var BLOCKED = 'script,iframe,frame,object,embed,link,meta,base,style,form';
ZnText.sanitize = function(html) {
  var tpl = document.createElement('template');
  tpl.innerHTML = html;
  var blocked = tpl.content.querySelectorAll(BLOCKED);
  for (var i = 0; i < blocked.length; i++)
    blocked[i].parentNode.removeChild(blocked[i]);
  var all = tpl.content.querySelectorAll('*');
  for (var j = 0; j < all.length; j++) {
    var attrs = all[j].attributes;
    for (var k = attrs.length - 1; k >= 0; k--) {
      var name = attrs[k].name.toLowerCase(),
          value = attrs[k].value.replace(/\s+/g, '').toLowerCase();
      if (name.indexOf('on') === 0 ||
          ((name === 'src' || name === 'href' || name === 'xlink:href') &&
           value.indexOf('javascript:') === 0)) {
        all[j].removeAttribute(attrs[k].name);
      }
    }
  }
  return tpl.content;
};

ZnText.setHtml = function(element, html) {
  element.textContent = '';
  element.appendChild(ZnText.sanitize(html));
};

// The style of the whole text sits on one wrapper element inside the
// content, so that the HTML carries it.
ZnText.wrapper = function(root) {
  var first = root.firstElementChild;
  if (root.childNodes.length === 1 && first && first.classList.contains('zn-text'))
    return first;
  var w = document.createElement('div');
  w.className = 'zn-text';
  while (root.firstChild)
    w.appendChild(root.firstChild);
  root.appendChild(w);
  return w;
};

ZnText.unwrap = function(el) {
  while (el.firstChild)
    el.parentNode.insertBefore(el.firstChild, el);
  el.parentNode.removeChild(el);
};

ZnText.removeStyle = function(el, property) {
  el.style.removeProperty(property);
  if (el.getAttribute('style') === '')
    el.removeAttribute('style');
};

// Removes a property from every element inside the wrapper, so that the
// wrapper's value holds for the whole text; unwraps the tags that imply it.
function clearBelow(w, property, tags) {
  var all = w.querySelectorAll('*');
  for (var i = 0; i < all.length; i++)
    ZnText.removeStyle(all[i], property);
  if (!tags)
    return;
  var found = w.querySelectorAll(tags);
  for (var j = found.length - 1; j >= 0; j--)
    ZnText.unwrap(found[j]);
}

// Font attributes of old content that a whole-text value replaces.
var FONT_ATTRIBUTES = {'color': 'color', 'font-size': 'size', 'font-family': 'face'};

// Sets (or, with null, removes) one style property for the whole text.
ZnText.setWhole = function(root, property, value, tags) {
  var w = ZnText.wrapper(root);
  clearBelow(w, property, tags);
  var attribute = FONT_ATTRIBUTES[property];
  if (attribute) {
    var fonts = w.querySelectorAll('font[' + attribute + ']');
    for (var i = 0; i < fonts.length; i++)
      fonts[i].removeAttribute(attribute);
  }
  if (value === null)
    w.style.removeProperty(property);
  else
    w.style.setProperty(property, value);
};

// The values the style commands write, one form for both pages.
ZnText.STYLES = {
  bold: function(on) { return {'font-weight': on ? 'bold' : 'normal'}; },
  italic: function(on) { return {'font-style': on ? 'italic' : 'normal'}; },
  underline: function(on) { return {'text-decoration': on ? 'underline' : 'none'}; },
  color: function(colour) { return {'color': colour}; },
  size: function(points) { return {'font-size': points + 'pt'}; },
  family: function(
      family) { return {'font-family': '"' + String(family).replace(/["\\]/g, '') + '"'}; },
  shadow: function(
      x, y, colour,
      enabled) { return {'text-shadow': enabled ? (x + 'px ' + y + 'px 0px ' + colour) : null}; },
  // Outline type 1: laid behind the glyphs; 0: only over the glyphs.
  stroke: function(width, colour, enabled, type) {
    var on = enabled && width > 0;
    return {
      '-webkit-text-stroke': on ? (width + 'px ' + colour) : null,
      '--zn-stroke-type': on ? (type ? '1' : '0') : null
    };
  }
};
// Tags whose meaning a style value replaces.
ZnText.TAGS = {
  'font-weight': 'b,strong',
  'font-style': 'i,em',
  'text-decoration': 'u'
};

ZnText.setWholeStyles = function(root, styles) {
  for (var p in styles)
    ZnText.setWhole(root, p, styles[p], ZnText.TAGS[p] || null);
};

// The placeholder of a data-source column.
ZnText.columnElement = function(name, canResize, alignment, id, width, height) {
  var span = document.createElement('span');
  span.className = 'zn-column';
  span.id = id;
  span.setAttribute('data-column', name);
  span.setAttribute('data-resize', String(canResize ? 1 : 0));
  span.setAttribute('data-align', String(alignment));
  span.setAttribute('data-width', String(width));
  span.setAttribute('data-height', String(height));
  span.textContent = '##' + name + '##';
  return span;
};

ZnText.WRITING_MODES = {
  0: 'horizontal-tb',
  1: 'vertical-rl',
  2: 'vertical-lr'
};

// ---- room for outlines and shadows ----

function parseShadow(text) {
  if (!text || text === 'none')
    return null;
  // Computed form: "rgb(r, g, b) Xpx Ypx Bpx"
  var colour = (text.match(/rgba?\([^)]*\)/) || ['rgb(0,0,0)'])[0];
  var nums = text.replace(colour, '').trim().split(/\s+/).map(parseFloat);
  return {colour: colour, x: nums[0] || 0, y: nums[1] || 0, blur: nums[2] || 0};
}
ZnText.parseShadow = parseShadow;

function strokeType(cs) { return (cs.getPropertyValue('--zn-stroke-type') || '1').trim(); }

// How far outlines laid behind and shadows reach beyond the glyphs, per
// side, in CSS pixels. The text is inset by this much so that nothing is
// cut at the edges of the picture.
ZnText.roomOf = function(root) {
  var room = {left: 0, top: 0, right: 0, bottom: 0};
  var elements = [root].concat(Array.prototype.slice.call(root.querySelectorAll('*')));
  elements.forEach(function(el) {
    var cs = getComputedStyle(el);
    var width = parseFloat(cs.webkitTextStrokeWidth) || 0;
    var outline = width > 0 && strokeType(cs) !== '0' ? width : 0;
    var sh = parseShadow(cs.textShadow);
    var x = sh ? sh.x : 0, y = sh ? sh.y : 0, blur = sh ? sh.blur : 0;
    room.left = Math.max(room.left, outline, sh ? outline + blur - x : 0);
    room.right = Math.max(room.right, outline, sh ? outline + blur + x : 0);
    room.top = Math.max(room.top, outline, sh ? outline + blur - y : 0);
    room.bottom = Math.max(room.bottom, outline, sh ? outline + blur + y : 0);
  });
  for (var side in room)
    room[side] = Math.ceil(room[side]);
  return room;
};

// Insets the content by its room; the box keeps its outer size.
ZnText.keepRoom = function(root) {
  var r = ZnText.roomOf(root);
  root.style.boxSizing = 'border-box';
  root.style.padding = r.top + 'px ' + r.right + 'px ' + r.bottom + 'px ' + r.left + 'px';
  return r;
};

// ---- the box a text needs ----

ZnText.isVertical = function(root) {
  return (getComputedStyle(root).writingMode || '').indexOf('vertical') === 0;
};

// The extent the laid-out text takes across its lines, room for outlines
// and shadows included, in CSS pixels: its height when it runs across at
// the box's width, its width when it runs in columns at the box's height.
ZnText.naturalExtent = function(root, vertical) {
  var property = vertical ? 'width' : 'height';
  var kept = root.style[property];
  var lent = sizeUndecodedPictures(root);
  root.style[property] = 'auto';
  var natural = vertical ? root.offsetWidth : root.offsetHeight;
  root.style[property] = kept;
  giveBack(lent);
  return natural;
};

// The box's extent across the lines, grown to hold the whole text: have as
// it is when the text fits (half a pixel of layout rounding allowed), else
// the text's extent rounded up. Never less than have.
ZnText.grownExtent = function(natural, have) {
  return natural <= have + 0.5 ? have : Math.ceil(natural);
};

// The extent along the lines of the longest line the author made, laid out
// without wrapping, room for outlines and shadows included, in CSS pixels:
// its width when the text runs across, its height when it runs in columns.
// Unrounded: a box a fraction short of it wraps the line's last word.
ZnText.longestLine = function(root, vertical) {
  var property = vertical ? 'height' : 'width';
  var kept = root.style[property];
  var lent = sizeUndecodedPictures(root);
  root.style[property] = 'max-content';
  var longest = root.getBoundingClientRect()[property];
  root.style[property] = kept;
  giveBack(lent);
  return longest;
};

// True when no line the author made wraps in the laid-out box.
ZnText.linesFit = function(root, vertical) {
  var have = root.getBoundingClientRect()[vertical ? 'height' : 'width'];
  return ZnText.longestLine(root, vertical) <= have;
};

// The box's extent along the lines, in whole pixels, that keeps the
// author's lines as they are: the longest one's, no further than limit
// (none when 0). Never less than have: where the limit bites, the text
// wraps.
ZnText.keptExtent = function(longest, have, limit) {
  var need = Math.max(have, Math.ceil(longest));
  return Math.max(have, limit > 0 ? Math.min(need, limit) : need);
};

// ---- painting ----

var probe = null;
var baselineCache = {};
// Distance from the top of a line box's content area to the baseline.
function ascentOf(font) {
  if (baselineCache.hasOwnProperty(font))
    return baselineCache[font];
  if (!probe) {
    probe = document.createElement('div');
    probe.style.cssText =
        'position:absolute;left:-10000px;top:0;white-space:nowrap;visibility:hidden';
    document.body.appendChild(probe);
  }
  probe.style.font = font;
  probe.innerHTML =
      '<span>Hg国</span><span style="display:inline-block;width:1px;height:0;vertical-align:baseline"></span>';
  var text = probe.firstChild, mark = probe.lastChild;
  var ascent = mark.getBoundingClientRect().top - text.getBoundingClientRect().top;
  probe.innerHTML = '';
  baselineCache[font] = ascent;
  return ascent;
}

function underlined(el, root) {
  for (var e = el; e && e !== root; e = e.parentElement) {
    var line = getComputedStyle(e).textDecorationLine || '';
    if (line.indexOf('underline') >= 0)
      return true;
  }
  return false;
}

function styleOf(el, root) {
  var cs = getComputedStyle(el);
  var font = cs.fontStyle + ' ' + cs.fontWeight + ' ' + cs.fontSize + ' ' + cs.fontFamily;
  return {
    font: font,
    size: parseFloat(cs.fontSize),
    colour: cs.color,
    shadow: parseShadow(cs.textShadow),
    strokeWidth: parseFloat(cs.webkitTextStrokeWidth) || 0,
    strokeColour: cs.webkitTextStrokeColor,
    strokeType: strokeType(cs),
    underline: underlined(el, root),
    spacing: parseFloat(cs.letterSpacing) || 0,
    ascent: ascentOf(font)
  };
}

// The browser sets CJK punctuation of vertical text in its vertical
// forms; a canvas draws only across, so it is given those forms.
var VERTICAL_FORMS = {
  '，': '︐',
  '、': '︑',
  '。': '︒',
  '：': '︓',
  '；': '︔',
  '！': '︕',
  '？': '︖',
  '〖': '︗',
  '〗': '︘',
  '（': '︵',
  '）': '︶',
  '｛': '︷',
  '｝': '︸',
  '〔': '︹',
  '〕': '︺',
  '【': '︻',
  '】': '︼',
  '《': '︽',
  '》': '︾',
  '〈': '︿',
  '〉': '﹀',
  '「': '﹁',
  '」': '﹂',
  '『': '﹃',
  '』': '﹄',
  '［': '﹇',
  '］': '﹈'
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
  ctx.fillRect(
      r.left + r.width / 2 - st.size / 2 - st.size / 10 - thickness + dx, y0 + dy, thickness,
      y1 - y0);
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
function paintShadows(ctx, glyphs, base) {
  eachGlyph(ctx, glyphs, function(g) {
    var sh = g.st.shadow;
    if (!sh)
      return;
    ctx.fillStyle = sh.colour;
    ctx.strokeStyle = sh.colour;
    if (sh.blur > 0)
      ctx.filter = 'blur(' + (sh.blur / 2) + 'px)';
    if (g.st.underline) {
      ctx.save();
      ctx.setTransform(base);
      underlineOf(ctx, g, sh.x, sh.y);
      ctx.restore();
    }
    if (g.space)
      return;
    // Offsets are in page pixels: undo the glyph's turn for them.
    var t = ctx.getTransform();
    ctx.setTransform(t.a, t.b, t.c, t.d, t.e + sh.x * base.a, t.f + sh.y * base.d);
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
  var glyphs = items.filter(function(it) { return !it.img; });
  eachGlyph(ctx, glyphs, function(g) {
    if (g.space || !strokeBehind(g.st))
      return;
    ctx.lineJoin = 'round';
    ctx.lineWidth = g.st.strokeWidth * 2;
    ctx.strokeStyle = g.st.strokeColour;
    ctx.strokeText(g.glyph, 0, 0);
  });
  for (var i = 0; i < items.length; i++) {
    var it = items[i];
    if (it.img) {
      ctx.drawImage(it.src, it.rect.left, it.rect.top, it.rect.width, it.rect.height);
      continue;
    }
    ctx.fillStyle = it.st.colour;
    if (it.st.underline)
      underlineOf(ctx, it, 0, 0);
    if (it.space)
      continue;
    ctx.save();
    placeGlyph(ctx, it);
    ctx.fillText(it.glyph, 0, 0);
    ctx.restore();
  }
  ctx.save();
  ctx.globalCompositeOperation = 'source-atop';
  eachGlyph(ctx, glyphs, function(g) {
    if (g.space || !(g.st.strokeWidth > 0) || strokeBehind(g.st))
      return;
    ctx.lineJoin = 'round';
    ctx.lineWidth = g.st.strokeWidth * 2;
    ctx.strokeStyle = g.st.strokeColour;
    ctx.strokeText(g.glyph, 0, 0);
  });
  ctx.restore();
}

// A rectangle of the layout in the text's own pixels, whatever scale the
// text is shown at.
function relative(rect, origin, scale) {
  return {
    left: (rect.left - origin.left) / scale,
    top: (rect.top - origin.top) / scale,
    width: rect.width / scale,
    height: rect.height / scale
  };
}

// Characters of one text node with the boxes the layout gave them. Spaces
// are kept only for the underline; line breaks never.
function collectText(items, node, ctx) {
  var text = node.data;
  if (!text)
    return;
  var st = styleOf(node.parentElement, ctx.root);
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
        var glyph = ctx.vertical && isUpright(ch) ? (VERTICAL_FORMS[ch] || ch) : ch;
        items.push({
          ch: ch,
          glyph: glyph,
          rect: relative(rects[0], ctx.origin, ctx.scale),
          st: st,
          vertical: ctx.vertical,
          space: space
        });
      }
    }
    i += n;
  }
}

function imageSource(img) {
  if (img.complete && img.naturalWidth > 0)
    return img;
  return global.znPictureCanvas(img.getAttribute('src') || '');
}

function collectImage(items, img, ctx) {
  var src = imageSource(img);
  if (!src)
    return;
  var r = img.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0)
    return;
  items.push({img: true, src: src, rect: relative(r, ctx.origin, ctx.scale)});
}

function sameLine(a, b, vertical) {
  var ra = a.rect, rb = b.rect;
  if (vertical)
    return rb.top >= ra.top && rb.left < ra.left + ra.width && rb.left + rb.width > ra.left;
  return rb.left >= ra.left && rb.top < ra.top + ra.height && rb.top + rb.height > ra.top;
}

// A space is underlined only between words of one line, also when the
// next word starts another element; spaces ending a line are not.
function dropTrailingSpaces(items, vertical) {
  var out = [], next = null;
  for (var i = items.length - 1; i >= 0; i--) {
    var it = items[i];
    if (!it.space) {
      next = it;
      out.push(it);
      continue;
    }
    if (next && sameLine(it, next, vertical))
      out.push(it);
  }
  return out.reverse();
}

function collect(root, scale) {
  var ctx = {
    root: root,
    origin: root.getBoundingClientRect(),
    scale: scale,
    vertical: (getComputedStyle(root).writingMode || '').indexOf('vertical') === 0
  };
  var items = [];
  var walker =
      document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, null, false);
  for (var node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeType === Node.TEXT_NODE)
      collectText(items, node, ctx);
    else if (node.tagName === 'IMG')
      collectImage(items, node, ctx);
  }
  return dropTrailingSpaces(items, ctx.vertical);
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
    if (img.complete && img.naturalWidth > 0)
      continue;
    var pic = global.znPictureCanvas(img.getAttribute('src') || '');
    if (!pic || !pic.width || !pic.height)
      continue;
    var w = pixels(img.style.width) || pixels(img.getAttribute('width'));
    var h = pixels(img.style.height) || pixels(img.getAttribute('height'));
    if (w && h)
      continue;
    if (!w && !h) {
      w = pic.width;
      h = pic.height;
    } else if (!w)
      w = h * pic.width / pic.height;
    else
      h = w * pic.height / pic.width;
    lent.push({img: img, style: img.getAttribute('style')});
    img.style.width = w + 'px';
    img.style.height = h + 'px';
  }
  return lent;
}

function giveBack(lent) {
  lent.forEach(function(l) {
    if (l.style === null)
      l.img.removeAttribute('style');
    else
      l.img.setAttribute('style', l.style);
  });
}

// Paints the laid-out text of root into the canvas, clearing it first.
// The root's top left corner is the canvas's. The root is shown scaled by
// scale, and a CSS pixel of the page takes ratio canvas pixels.
ZnText.paint = function(canvas, root, scale, ratio) {
  scale = scale > 0 ? scale : 1;
  ratio = ratio > 0 ? ratio : 1;
  var lent = sizeUndecodedPictures(root);
  var items = collect(root, scale);
  giveBack(lent);
  var base = new DOMMatrix([scale * ratio, 0, 0, scale * ratio, 0, 0]);
  var ctx = canvas.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.setTransform(base);
  paintShadows(ctx, items.filter(function(it) { return !it.img; }), base);
  var text = document.createElement('canvas');
  text.width = canvas.width;
  text.height = canvas.height;
  var tctx = text.getContext('2d');
  tctx.setTransform(base);
  paintText(tctx, items);
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.drawImage(text, 0, 0);
};

global.ZnText = ZnText;
})(window);
