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

  function setHtml(element, html) { ZnText.setHtml(element, html); }

  function setWhole(styles) { ZnText.setWholeStyles(ready(), styles); }

  global.setContent = function (html) { setHtml(ready(), html); };

  global.replaceAllText = function(text) {
    ZnText.wrapper(ready()).innerHTML = ZnText.textToHtml(text);
  };

  global.addText = function(text) {
    ZnText.wrapper(ready()).insertAdjacentHTML('beforeend', ZnText.textToHtml(text));
  };

  global.insertImage = function(name, canResize, alignment, id, width, height) {
    ZnText.wrapper(ready()).appendChild(
        ZnText.columnElement(name, canResize, alignment, id, width, height));
  };

  global.setJustifyLeft = function () { ready().style.textAlign = 'left'; };
  global.setJustifyRight = function () { ready().style.textAlign = 'right'; };
  global.setJustifyCenter = function () { ready().style.textAlign = 'center'; };

  global.setWritingMode = function(mode) {
    ready().style.writingMode = ZnText.WRITING_MODES[mode] || 'horizontal-tb';
  };

  global.setLetterSpacing = function (spacing) { ready().style.letterSpacing = spacing; };

  global.setBold = function(on) {
    setWhole(ZnText.STYLES.bold(on));
  };
  global.setItalic = function(on) {
    setWhole(ZnText.STYLES.italic(on));
  };
  global.setUnderline = function(on) {
    setWhole(ZnText.STYLES.underline(on));
  };
  global.setForeColor = function(colour) {
    setWhole(ZnText.STYLES.color(colour));
  };
  global.setFontSize = function(size) {
    setWhole(ZnText.STYLES.size(size));
  };
  global.setFontName = function(family) {
    setWhole(ZnText.STYLES.family(family));
  };
  global.setTextShadow = function(x, y, colour, enabled) {
    setWhole(ZnText.STYLES.shadow(x, y, colour, enabled));
  };
  global.setTextStroke = function(width, colour, enabled, type) {
    setWhole(ZnText.STYLES.stroke(width, colour, enabled, type));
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

  // The text is inset by the room its outlines and shadows need, so that
  // nothing is cut at the picture's edges.
  function layOut(width, height) {
    var c = ready();
    stage.style.width = width + 'px';
    stage.style.height = height + 'px';
    c.style.width = width + 'px';
    c.style.height = height + 'px';
    ZnText.keepRoom(c);
    return c;
  }

  function render(width, height) {
    width = Math.max(1, width | 0);
    height = Math.max(1, height | 0);
    var c = layOut(width, height);
    var canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    ZnText.paint(canvas, c, 1, 1);
    return canvas.toDataURL('image/png');
  }

  global.getPixmapBySize = function (width, height) { return render(width, height); };

  // Whether each line the author made fitted its box before a change of
  // style: the earlier text, writing mode and spacing are laid out in the
  // box, then the present ones put back.
  function linesFitted(width, height, html, mode, spacing) {
    var c = ready();
    var now = { html: c.innerHTML, writingMode: c.style.writingMode,
                letterSpacing: c.style.letterSpacing };
    setHtml(c, html);
    c.style.writingMode = ZnText.WRITING_MODES[mode] || 'horizontal-tb';
    c.style.letterSpacing = spacing;
    layOut(width, height);
    var fitted = ZnText.linesFit(c, ZnText.isVertical(c));
    setHtml(c, now.html);
    c.style.writingMode = now.writingMode;
    c.style.letterSpacing = now.letterSpacing;
    return fitted;
  }

  // As getPixmapBySize, with the box grown to hold the restyled text; the
  // text as it was before the change comes with it. When none of its lines
  // wrapped, they stay as they were: the box takes the longest one along
  // the lines (its width across, its height in columns), no further than
  // the page leaves room. Then it grows across the lines until the whole
  // text shows, as the rich text editor grows its box. Never smaller than
  // asked.
  global.getPixmapToFit = function (width, height, reachWidth, reachHeight, html, mode, spacing) {
    width = Math.max(1, width | 0);
    height = Math.max(1, height | 0);
    var kept = typeof html === 'string' && linesFitted(width, height, html, mode, spacing);
    var c = layOut(width, height);
    var vertical = ZnText.isVertical(c);
    if (kept) {
      var longest = ZnText.longestLine(c, vertical);
      if (vertical) height = ZnText.keptExtent(longest, height, reachHeight | 0);
      else width = ZnText.keptExtent(longest, width, reachWidth | 0);
      c = layOut(width, height);
    }
    var grown = ZnText.grownExtent(ZnText.naturalExtent(c, vertical), vertical ? width : height);
    return vertical ? render(grown, height) : render(width, grown);
  };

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
  // bare title; null when the row has nothing for the title. Only a cell
  // under the bare title can be a picture: a text cell holding a data URL
  // is text like any other.
  function rowValue(row, title) {
    var marked = '##' + title + '##';
    if (row.hasOwnProperty(marked)) return { value: String(row[marked]), picture: false };
    if (row.hasOwnProperty(title)) return { value: String(row[title]), picture: true };
    return null;
  }

  function cellNode(cell, column) {
    return cell.picture && isPicture(cell.value) ? pictureElement(cell.value, column)
                                                 : document.createTextNode(cellText(cell.value));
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
        var cell = marker ? rowValue(row, marker[1]) : null;
        if (cell !== null) frag.appendChild(cellNode(cell, null));
        else if (part) frag.appendChild(document.createTextNode(part));
      });
      node.parentNode.replaceChild(frag, node);
    });
    var columns = root.querySelectorAll('span.zn-column');
    for (var i = 0; i < columns.length; i++) {
      var col = columns[i], cell = rowValue(row, col.getAttribute('data-column'));
      if (cell === null) continue;
      col.textContent = '';
      col.appendChild(cellNode(cell, col));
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
