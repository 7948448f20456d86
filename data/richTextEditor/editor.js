// The rich text editor page: the program edits a layer's HTML in place
// here. The editable text shows only caret and selection; beneath it the
// text is painted by the same code as the engine's text page, from a hidden
// copy of the same HTML, so the editor shows what the layer will show.
// The program calls the global functions below; the page answers through
// the "bridge" object of the web channel.
(function(global) {
'use strict';

var MAX_HISTORY = 100;
var POINTS_PER_PIXEL = 0.75;

var editor = null, twin = null, scaler = null, canvas = null, observer = null;
var bridge = null;
var zoomFactor = 1;
var area = {width: 144, height: 38};  // the editing area, in widget pixels
var currentColumn = null;             // the picture column last clicked
var lastReport = '';
var lastSentContent = null;
var history = {undo: [], redo: [], current: null, typing: false};
var changeKind = '';         // what the coming change is: 'typing' or other
var selectionBefore = null;  // where the selection was when it began

function ready() {
  if (editor)
    return true;
  editor = document.getElementById('editor');
  twin = document.getElementById('twin');
  scaler = document.getElementById('scaler');
  canvas = document.getElementById('paint');
  if (!editor)
    return false;
  observer = new MutationObserver(onMutations);
  observer.observe(editor, {childList: true, characterData: true, subtree: true, attributes: true});
  editor.addEventListener('beforeinput', onBeforeInput);
  editor.addEventListener('keydown', onKeyDown);
  editor.addEventListener('paste', onPaste);
  editor.addEventListener('drop', onDrop);
  editor.addEventListener('mousedown', function() { history.typing = false; });
  editor.addEventListener('click', onClick);
  document.addEventListener('selectionchange', function() { report(false); });
  global.addEventListener('focus', placeCaretIfNone);
  resetHistory();
  applyGeometry();
  return true;
}

// ---- the bridge ----

function connectBridge() {
  if (typeof QWebChannel === 'undefined' || !global.qt || !global.qt.webChannelTransport)
    return;
  new QWebChannel(global.qt.webChannelTransport, function(channel) {
    bridge = channel.objects.bridge || null;
    lastReport = '';
    report(false);
  });
}

function send(name) {
  if (!bridge || typeof bridge[name] !== 'function')
    return;
  bridge[name].apply(bridge, Array.prototype.slice.call(arguments, 1));
}

// ---- positions as character offsets, which survive any restyling ----

// Text nodes and line breaks, in order; a line break counts one.
function pieces() {
  var list = [];
  var walker = document.createTreeWalker(
      editor, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT, null, false);
  for (var n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeType === Node.TEXT_NODE || n.tagName === 'BR')
      list.push(n);
  }
  return list;
}

function lengthOf(piece) { return piece.nodeType === Node.TEXT_NODE ? piece.length : 1; }

function indexInParent(node) {
  return Array.prototype.indexOf.call(node.parentNode.childNodes, node);
}

function offsetOf(container, offset) {
  var point = document.createRange();
  point.setStart(container, offset);
  var n = 0, list = pieces();
  for (var i = 0; i < list.length; i++) {
    var p = list[i];
    if (p === container)
      return n + offset;
    var endNode = p.nodeType === Node.TEXT_NODE ? p : p.parentNode;
    var endOffset = p.nodeType === Node.TEXT_NODE ? p.length : indexInParent(p) + 1;
    if (point.comparePoint(endNode, endOffset) > 0)
      break;
    n += lengthOf(p);
  }
  return n;
}

function positionAt(n) {
  var list = pieces();
  for (var i = 0; i < list.length; i++) {
    var p = list[i];
    if (p.nodeType === Node.TEXT_NODE) {
      if (n <= p.length)
        return {node: p, offset: n};
      n -= p.length;
    } else {
      if (n === 0)
        return {node: p.parentNode, offset: indexInParent(p)};
      n -= 1;
    }
  }
  var last = list.length ? list[list.length - 1] : null;
  if (last && last.nodeType === Node.TEXT_NODE)
    return {node: last, offset: last.length};
  if (last)
    return {node: last.parentNode, offset: indexInParent(last) + 1};
  return {node: editor, offset: editor.childNodes.length};
}

function editorRange() {
  var sel = global.getSelection();
  if (!sel || !sel.rangeCount)
    return null;
  var r = sel.getRangeAt(0);
  return editor.contains(r.startContainer) && editor.contains(r.endContainer) ? r : null;
}

function saveSelection() {
  var r = editorRange();
  if (!r)
    return null;
  return {
    start: offsetOf(r.startContainer, r.startOffset),
    end: offsetOf(r.endContainer, r.endOffset)
  };
}

function restoreSelection(saved) {
  if (!saved)
    return;
  var a = positionAt(saved.start), b = positionAt(saved.end);
  var r = document.createRange();
  r.setStart(a.node, a.offset);
  r.setEnd(b.node, b.offset);
  var sel = global.getSelection();
  sel.removeAllRanges();
  sel.addRange(r);
}

function placeCaretIfNone() {
  if (!ready() || editorRange())
    return;
  editor.focus();
  var end = positionAt(Number.MAX_SAFE_INTEGER);
  var sel = global.getSelection();
  sel.collapse(end.node, end.offset);
}

// ---- the page's own undo history ----

function snapshot() { return {html: editor.innerHTML, selection: saveSelection()}; }

function resetHistory() {
  history.undo = [];
  history.redo = [];
  history.typing = false;
  history.current = snapshot();
}

// Notes where a change begins, so that undoing it puts the selection back
// there.
function beginChange(kind) {
  changeKind = kind;
  selectionBefore = saveSelection();
}

// Runs after every change of the content; consecutive typing is one step.
function record() {
  var html = editor.innerHTML;
  if (html === history.current.html)
    return false;
  var typing = changeKind === 'typing';
  if (!(typing && history.typing)) {
    if (selectionBefore)
      history.current.selection = selectionBefore;
    history.undo.push(history.current);
    if (history.undo.length > MAX_HISTORY)
      history.undo.shift();
  }
  history.current = {html: html, selection: saveSelection()};
  history.redo = [];
  history.typing = typing;
  changeKind = '';
  return true;
}

function restore(state) {
  history.current = state;
  history.typing = false;
  editor.innerHTML = state.html;
  currentColumn = null;
  restoreSelection(state.selection);
}

function step(from, to) {
  if (!ready() || !from.length)
    return;
  to.push(history.current);
  restore(from.pop());
  flush();
}

global.undo = function() {
  step(history.undo, history.redo);
};
global.redo = function() {
  step(history.redo, history.undo);
};

// ---- keeping the picture, the box and the reports in step ----

function onMutations(list) {
  var content = list.some(function(m) { return m.type !== 'attributes' || m.target !== editor; });
  if (!content)
    return;
  record();
  changeKind = '';
  selectionBefore = null;
  refresh();
  var html = getContent();
  if (html === lastSentContent)
    return;
  lastSentContent = html;
  send('TextChanged', html, Math.round(area.width), Math.round(area.height));
}

// Handles a change made by a call at once, so that what follows in the
// call (a report, an answer) sees it.
function flush() { onMutations(observer.takeRecords()); }

// Settings that belong to the whole box, not to the HTML, go to both
// copies of the text.
function setRootStyle(property, value) {
  editor.style[property] = value;
  twin.style[property] = value;
}

function applyGeometry() {
  var ratio = global.devicePixelRatio || 1;
  scaler.style.transform = 'scale(' + zoomFactor + ')';
  setRootStyle('width', (area.width / zoomFactor) + 'px');
  setRootStyle('height', (area.height / zoomFactor) + 'px');
  canvas.style.width = area.width + 'px';
  canvas.style.height = area.height + 'px';
  canvas.width = Math.max(1, Math.round(area.width * ratio));
  canvas.height = Math.max(1, Math.round(area.height * ratio));
}

function refresh() {
  twin.innerHTML = editor.innerHTML;
  ZnText.keepRoom(twin);
  editor.style.boxSizing = twin.style.boxSizing;
  editor.style.padding = twin.style.padding;
  ZnText.paint(canvas, twin, zoomFactor, global.devicePixelRatio || 1);
  askForRoom();
  report(false);
}

// The box grows with its text: downwards across, leftwards in vertical
// writing (the program moves the box for that). It never shrinks itself.
function askForRoom() {
  var vertical = ZnText.isVertical(twin);
  var have = vertical ? area.width : area.height;
  var need = ZnText.grownExtent(ZnText.naturalExtent(twin, vertical) * zoomFactor, have);
  if (need === have)
    return;
  send(
      'ResizeWidget', vertical ? need : Math.round(area.width),
      vertical ? Math.round(area.height) : need);
}

// ---- the style report ----

function hex(colour) {
  var m = /rgba?\(\s*(\d+)[,\s]+(\d+)[,\s]+(\d+)(?:[,\s/]+([\d.]+))?/.exec(colour || '');
  if (!m)
    return '';
  return '#' +
      [m[1], m[2], m[3]]
          .map(function(v) { return ('0' + Number(v).toString(16)).slice(-2); })
          .join('');
}

function opaque(colour) {
  var m = /rgba\([^)]*,\s*([\d.]+)\)/.exec(colour || '');
  return colour && colour !== 'transparent' && !(m && Number(m[1]) === 0);
}

function backgroundOf(el) {
  for (var e = el; e; e = e.parentElement) {
    var bg = getComputedStyle(e).backgroundColor;
    if (opaque(bg))
      return hex(bg);
  }
  return '';
}

// The node in the hidden copy at the same place as a node of the text.
function twinOf(node) {
  var path = [];
  for (var n = node; n && n !== editor; n = n.parentNode)
    path.unshift(indexInParent(n));
  var t = twin;
  for (var i = 0; i < path.length && t; i++)
    t = t.childNodes[path[i]];
  return t || twin;
}

function elementOf(node) {
  var el = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
  if (el === editor && editor.firstElementChild && editor.childNodes.length === 1)
    el = editor.firstElementChild;
  return twinOf(el);
}

// The elements whose style the report describes: those of the selected
// text, or the one at the caret.
function reportedElements() {
  var r = editorRange();
  if (!r)
    return [elementOf(editor)];
  var found = [];
  if (!r.collapsed) {
    pieces().forEach(function(p) {
      if (p.nodeType !== Node.TEXT_NODE || !r.intersectsNode(p))
        return;
      if (p === r.endContainer && r.endOffset === 0)
        return;
      if (p === r.startContainer && r.startOffset === p.length)
        return;
      found.push(elementOf(p));
    });
  }
  if (!found.length) {
    var node = r.startContainer;
    if (node.nodeType !== Node.TEXT_NODE && r.startOffset > 0)
      node = node.childNodes[r.startOffset - 1];
    found.push(elementOf(
        node.nodeType === Node.TEXT_NODE || node.tagName !== 'BR' ? node : node.parentNode));
  }
  return found;
}

function underlined(el) {
  for (var e = el; e && e !== twin; e = e.parentElement) {
    if ((getComputedStyle(e).textDecorationLine || '').indexOf('underline') >= 0)
      return true;
  }
  return false;
}

function firstFamily(list) {
  var first = (list || '').split(',')[0] || '';
  return first.trim().replace(/^["']|["']$/g, '');
}

function same(values) {
  return values.every(function(v) { return v === values[0]; });
}

function shadowReport(cs) {
  var shadow = cs.textShadow && cs.textShadow !== 'none' ? cs.textShadow : '';
  return {enableShadow: shadow ? 1 : 0, fontTextShadow: shadow};
}

function strokeReport(cs) {
  var width = parseFloat(cs.webkitTextStrokeWidth) || 0;
  var type = (cs.getPropertyValue('--zn-stroke-type') || '1').trim();
  return {
    fontTextStroke: {
      enableStroke: width > 0 ? 1 : 0,
      strokeType: type === '0' ? 0 : 1,
      webkitTextStrokeWidth: width + 'px',
      webkitTextStrokeColor: hex(cs.webkitTextStrokeColor)
    }
  };
}

// Numbers where the program reads numbers, booleans where it reads
// booleans. A size or family that differs across the selection is
// reported as -1 or empty; a flag is true only when all of it has it.
function fontReport() {
  var els = reportedElements();
  var styles = els.map(function(e) { return getComputedStyle(e); });
  var cs = styles[0];
  var align = cs.textAlign;
  var sizes =
      styles.map(function(s) { return Math.round(parseFloat(s.fontSize) * POINTS_PER_PIXEL); });
  var families = styles.map(function(s) { return firstFamily(s.fontFamily); });
  var out = {
    bold: styles.every(function(s) { return Number(s.fontWeight) >= 600; }),
    fontItalic: styles.every(function(s) { return s.fontStyle !== 'normal'; }),
    fontUnderline: els.every(underlined),
    fontJustifyLeft: align === 'left' || align === 'start' || align === '-webkit-left',
    fontJustifyCenter: align === 'center' || align === '-webkit-center',
    fontJustifyRight: align === 'right' || align === 'end' || align === '-webkit-right',
    fontForeColor: hex(cs.color),
    fontBackColor: backgroundOf(els[0]),
    fontSize: same(sizes) ? sizes[0] + 'pt' : '-1',
    fontName: same(families) ? families[0] : ''
  };
  var shadow = shadowReport(cs), stroke = strokeReport(cs);
  out.enableShadow = shadow.enableShadow;
  out.fontTextShadow = shadow.fontTextShadow;
  out.fontTextStroke = stroke.fontTextStroke;
  return out;
}

// Sent when the style at the caret or selection changed, and only while
// the text holds one: an idle page has nothing to report.
function report(force) {
  if (!bridge || !ready() || !editorRange())
    return;
  var text = JSON.stringify(fontReport());
  if (!force && text === lastReport)
    return;
  lastReport = text;
  send('UpdateFontStyle', text);
}

// ---- applying styles ----

// True when a style change applies to the text as a whole: nothing, or
// everything, is selected.
function wholeSelected() {
  var r = editorRange();
  if (!r || r.collapsed)
    return true;
  var strip = function(s) { return s.replace(/\s+/g, ''); };
  return strip(r.toString()) === strip(editor.textContent);
}

function isInline(el) { return (getComputedStyle(el).display || '').indexOf('inline') === 0; }

function columnOf(node) {
  var el = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
  return el && el.closest ? el.closest('span.zn-column') : null;
}

// Splits the text so that the selection begins and ends between nodes.
function splitAt(offset) {
  var n = offset, list = pieces();
  for (var i = 0; i < list.length; i++) {
    var p = list[i];
    if (p.nodeType === Node.TEXT_NODE && n > 0 && n < p.length) {
      if (!columnOf(p))
        p.splitText(n);
      return;
    }
    n -= lengthOf(p);
    if (n <= 0)
      return;
  }
}

// Text nodes wholly inside [start, end), a column placeholder as a whole.
function unitsBetween(start, end) {
  var units = [], at = 0;
  pieces().forEach(function(p) {
    var len = lengthOf(p);
    if (p.nodeType === Node.TEXT_NODE && len > 0 && at >= start && at + len <= end) {
      var unit = columnOf(p) || p;
      if (units.indexOf(unit) < 0)
        units.push(unit);
    }
    at += len;
  });
  return units;
}

// Moves an underline of a block down onto its children, so that part of
// the block's text can lose it.
function pushDownUnderline(block) {
  if ((block.style.textDecoration || '').indexOf('underline') < 0)
    return;
  ZnText.removeStyle(block, 'text-decoration');
  Array.prototype.slice.call(block.childNodes).forEach(function(child) {
    if (child.nodeType === Node.ELEMENT_NODE && child.tagName === 'BR')
      return;
    if (child.nodeType === Node.ELEMENT_NODE) {
      child.style.textDecoration = 'underline';
      return;
    }
    if (child.nodeType !== Node.TEXT_NODE || !child.length)
      return;
    var span = document.createElement('span');
    span.style.textDecoration = 'underline';
    block.insertBefore(span, child);
    span.appendChild(child);
  });
}

function blocksAbove(node) {
  var blocks = [];
  for (var e = node.parentElement; e && e !== editor; e = e.parentElement) {
    if (!isInline(e))
      blocks.unshift(e);
  }
  return blocks;
}

function cloneEmpty(el) {
  var c = el.cloneNode(false);
  c.removeAttribute('id');
  return c;
}

// Splits the inline elements around node, up to its block, so that each
// of them holds node alone; returns those elements, innermost first.
function isolate(node) {
  var holders = [];
  for (var child = node, parent = node.parentElement;
       parent && parent !== editor && isInline(parent);
       child = parent, parent = parent.parentElement) {
    if (child.previousSibling) {
      var before = cloneEmpty(parent);
      while (parent.firstChild !== child)
        before.appendChild(parent.firstChild);
      parent.parentNode.insertBefore(before, parent);
    }
    if (child.nextSibling) {
      var after = cloneEmpty(parent);
      while (child.nextSibling)
        after.appendChild(child.nextSibling);
      parent.parentNode.insertBefore(after, parent.nextSibling);
    }
    holders.push(parent);
  }
  return holders;
}

// Values that switch a decoration off under an ancestor that has it.
var PARTIAL_OFF = {'text-shadow': 'none', '-webkit-text-stroke': '0px transparent'};

function styleUnit(unit, styles) {
  var tags = [];
  for (var p in styles)
    if (ZnText.TAGS[p])
      tags.push(ZnText.TAGS[p]);
  if (styles.hasOwnProperty('text-decoration'))
    blocksAbove(unit).forEach(pushDownUnderline);
  isolate(unit).forEach(function(holder) {
    for (var q in styles)
      ZnText.removeStyle(holder, q);
    if (tags.length && holder.matches(tags.join(',')))
      ZnText.unwrap(holder);
  });
  var target = unit;
  if (unit.nodeType === Node.TEXT_NODE) {
    target = document.createElement('span');
    unit.parentNode.insertBefore(target, unit);
    target.appendChild(unit);
  }
  for (var s in styles) {
    var value = styles[s] === null ? PARTIAL_OFF[s] : styles[s];
    if (value === undefined || value === null)
      ZnText.removeStyle(target, s);
    else
      target.style.setProperty(s, value);
  }
}

function sameAttributes(a, b) {
  if (a.attributes.length !== b.attributes.length)
    return false;
  for (var i = 0; i < a.attributes.length; i++) {
    if (b.getAttribute(a.attributes[i].name) !== a.attributes[i].value)
      return false;
  }
  return true;
}

// Drops spans that say nothing and joins neighbours that say the same.
function tidy() {
  var spans = editor.querySelectorAll('span');
  for (var i = spans.length - 1; i >= 0; i--) {
    var s = spans[i];
    if (!s.attributes.length) {
      ZnText.unwrap(s);
      continue;
    }
    var next = s.nextSibling;
    if (next && next.nodeType === Node.ELEMENT_NODE && next.tagName === 'SPAN' &&
        !s.classList.contains('zn-column') && sameAttributes(s, next)) {
      while (next.firstChild)
        s.appendChild(next.firstChild);
      next.parentNode.removeChild(next);
    }
  }
  editor.normalize();
}

function applyStyles(styles) {
  if (!ready())
    return;
  var saved = saveSelection();
  beginChange('style');
  if (wholeSelected()) {
    ZnText.setWholeStyles(editor, styles);
  } else {
    splitAt(saved.start);
    splitAt(saved.end);
    unitsBetween(saved.start, saved.end).forEach(function(u) { styleUnit(u, styles); });
    tidy();
  }
  restoreSelection(saved);
  flush();
}

global.setBold = function(on) {
  applyStyles(ZnText.STYLES.bold(on));
};
global.setItalic = function(on) {
  applyStyles(ZnText.STYLES.italic(on));
};
global.setUnderline = function(on) {
  applyStyles(ZnText.STYLES.underline(on));
};
global.setForeColor = function(colour) {
  applyStyles(ZnText.STYLES.color(colour));
};
global.setFontSize = function(size) {
  applyStyles(ZnText.STYLES.size(size));
};
global.setFontName = function(family) {
  applyStyles(ZnText.STYLES.family(family));
};

global.setTextShadow = function(x, y, colour, enabled) {
  applyStyles(ZnText.STYLES.shadow(x, y, colour, enabled));
  if (bridge && editorRange())
    send(
        'UpdateTextShadowStyle',
        JSON.stringify(shadowReport(getComputedStyle(reportedElements()[0]))));
};
global.setTextStroke = function(width, colour, enabled, type) {
  applyStyles(ZnText.STYLES.stroke(width, colour, enabled, type));
  if (bridge && editorRange())
    send(
        'UpdateTextStrokeStyle',
        JSON.stringify(strokeReport(getComputedStyle(reportedElements()[0]))));
};

global.getSelectState = function() {
  return ready() ? wholeSelected() : true;
};

// ---- settings of the whole box ----

function rootSetting(property, value) {
  if (!ready())
    return;
  setRootStyle(property, value);
  refresh();
}

global.setJustifyLeft = function() {
  rootSetting('textAlign', 'left');
};
global.setJustifyRight = function() {
  rootSetting('textAlign', 'right');
};
global.setJustifyCenter = function() {
  rootSetting('textAlign', 'center');
};
global.setWritingMode = function(mode) {
  rootSetting('writingMode', ZnText.WRITING_MODES[mode] || 'horizontal-tb');
};
global.setLetterSpacing = function(spacing) {
  rootSetting('letterSpacing', String(spacing));
};

global.zoom = function(factor) {
  if (!ready())
    return;
  zoomFactor = Number(factor) > 0 ? Number(factor) : 1;
  applyGeometry();
  refresh();
};

global.setEditorSize = function(width, height) {
  if (!ready())
    return;
  area.width = Math.max(1, Number(width) || 1);
  area.height = Math.max(1, Number(height) || 1);
  applyGeometry();
  refresh();
};

global.setEditorBackgroundColor = function(colour) {
  document.documentElement.style.background = colour;
  document.body.style.background = colour;
  lastReport = '';
  report(false);
};

global.setSelectionBackground = function(on) {
  document.body.classList.toggle('zn-see-decorations', !!Number(on));
};

// ---- content ----

function markColumns(root) {
  var columns = root.querySelectorAll('span.zn-column');
  for (var i = 0; i < columns.length; i++)
    columns[i].setAttribute('contenteditable', 'false');
}

global.setContent = function(html) {
  if (!ready())
    return;
  ZnText.setHtml(editor, String(html));
  markColumns(editor);
  currentColumn = null;
  observer.takeRecords();
  resetHistory();
  lastSentContent = getContent();
  refresh();
  if (document.hasFocus())
    placeCaretIfNone();
};

// Typed breaks are line feeds in the text (the text keeps white space);
// the layer's HTML has them as elements, as the program writes them.
function lineBreaksAsElements(root) {
  var walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT, null, false), nodes = [];
  for (var n = walker.nextNode(); n; n = walker.nextNode())
    if (n.data.indexOf('\n') >= 0)
      nodes.push(n);
  nodes.forEach(function(node) {
    var parts = node.data.split('\n'), frag = document.createDocumentFragment();
    parts.forEach(function(part, i) {
      if (i > 0)
        frag.appendChild(document.createElement('br'));
      if (part)
        frag.appendChild(document.createTextNode(part));
    });
    node.parentNode.replaceChild(frag, node);
  });
}

// The HTML the layer keeps: without the editor's own marks. An empty
// text still answers with a line break, so that an empty answer always
// means the page failed.
function getContent() {
  var copy = editor.cloneNode(true);
  var columns = copy.querySelectorAll('span.zn-column');
  for (var i = 0; i < columns.length; i++) {
    columns[i].removeAttribute('contenteditable');
    columns[i].classList.remove('zn-current');
  }
  lineBreaksAsElements(copy);
  return copy.innerHTML || '<br>';
}
global.getContent = function() {
  return ready() ? getContent() : '';
};

function insertNodeAtCaret(node) {
  var r = editorRange();
  if (!r) {
    ZnText.wrapper(editor).appendChild(node);
    return;
  }
  r.deleteContents();
  r.insertNode(node);
  var sel = global.getSelection();
  sel.collapse(node.parentNode, indexInParent(node) + 1);
}

global.insertImage = function(name, canResize, alignment, id, width, height) {
  if (!ready())
    return;
  var column =
      ZnText.columnElement(String(name), Number(canResize), alignment, String(id), width, height);
  column.setAttribute('contenteditable', 'false');
  beginChange('column');
  insertNodeAtCaret(column);
  flush();
};

function setColumnData(values) {
  if (!currentColumn || !editor.contains(currentColumn))
    return;
  beginChange('column');
  for (var key in values)
    currentColumn.setAttribute(key, String(values[key]));
  flush();
}

global.updatePixmapAligment = function(alignment) {
  if (ready())
    setColumnData({'data-align': alignment});
};
global.updatePixmapSize = function(width, height) {
  if (ready())
    setColumnData({'data-width': width, 'data-height': height});
};
global.resetCurrentImg = function() {
  if (currentColumn)
    currentColumn.classList.remove('zn-current');
  currentColumn = null;
};

function onClick(e) {
  var column = e.target && e.target.closest ? e.target.closest('span.zn-column') : null;
  if (!column || !editor.contains(column))
    return;
  var title = column.getAttribute('data-column') || '';
  if (column.getAttribute('data-resize') !== '1') {
    send('ClickedTextColumn', title);
    return;
  }
  global.resetCurrentImg();
  currentColumn = column;
  column.classList.add('zn-current');
  send(
      'ClickedImageColumn', title, parseInt(column.getAttribute('data-width'), 10) || -1,
      parseInt(column.getAttribute('data-height'), 10) || -1,
      parseInt(column.getAttribute('data-align'), 10) || 0);
}

// ---- typing ----

var TYPING =
    {insertText: 1, insertCompositionText: 1, deleteContentBackward: 1, deleteContentForward: 1};

function onBeforeInput(e) {
  switch (e.inputType) {
    case 'historyUndo':
      e.preventDefault();
      global.undo();
      return;
    case 'historyRedo':
      e.preventDefault();
      global.redo();
      return;
    // Formatting goes through the program's style commands.
    case 'formatBold':
    case 'formatItalic':
    case 'formatUnderline':
      e.preventDefault();
      return;
    // One kind of line break, the one the engine's text uses.
    case 'insertParagraph':
      e.preventDefault();
      beginChange('other');
      document.execCommand('insertLineBreak');
      return;
  }
  var typing = TYPING.hasOwnProperty(e.inputType);
  // A word typed is one step: a space or a break ends the run.
  if (typing && e.data && /\s/.test(e.data))
    history.typing = false;
  beginChange(typing ? 'typing' : 'other');
}

function onKeyDown(e) {
  var key = (e.key || '').toLowerCase();
  if (e.ctrlKey && !e.altKey) {
    if (key === 'z' && !e.shiftKey) {
      e.preventDefault();
      global.undo();
      return;
    }
    if (key === 'y' || (key === 'z' && e.shiftKey)) {
      e.preventDefault();
      global.redo();
      return;
    }
    if (key === 'b' || key === 'i' || key === 'u') {
      e.preventDefault();
      return;
    }
  }
  if (/^(arrow|home|end|page)/.test(key))
    history.typing = false;
}

// Only text is taken in, and only when there is some: a picture or an
// empty clipboard leaves the text as it is.
function insertPlainText(text) {
  if (!text)
    return;
  beginChange('other');
  var lines = text.split(/\r\n|\n\r|\r|\n/);
  lines.forEach(function(line, i) {
    if (i > 0)
      document.execCommand('insertLineBreak');
    if (line)
      document.execCommand('insertText', false, line);
  });
}

function onPaste(e) {
  e.preventDefault();
  insertPlainText(e.clipboardData ? e.clipboardData.getData('text/plain') : '');
}

function onDrop(e) {
  e.preventDefault();
  var text = e.dataTransfer ? e.dataTransfer.getData('text/plain') : '';
  if (!text)
    return;
  var at = document.caretRangeFromPoint(e.clientX, e.clientY);
  if (at && editor.contains(at.startContainer)) {
    var sel = global.getSelection();
    sel.removeAllRanges();
    sel.addRange(at);
  }
  insertPlainText(text);
}

document.addEventListener('DOMContentLoaded', function() {
  ready();
  connectBridge();
});
})(window);
