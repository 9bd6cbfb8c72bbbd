// Walks the document shown in a web view and answers in small portions of commands, for the
// page saver. Commands are joined by <GBOutputDiv>, their fields by <GBDiv>; attributes by
// <GBAttribute>, a name from its value by <GBEquals>. Texts and attribute values come with
// "&", "<" and ">" written as entities, so no separator can appear inside them.
(function () {
    var OUTPUT = '<GBOutputDiv>', DIV = '<GBDiv>', ATTRIBUTE = '<GBAttribute>', EQUALS = '<GBEquals>';
    var SKIPPED = { script: 1, noscript: 1, template: 1, link: 1, meta: 1, base: 1, title: 1, head: 1 };
    var SINGLE = { area: 1, br: 1, col: 1, embed: 1, hr: 1, img: 1, input: 1, param: 1, source: 1,
        track: 1, wbr: 1, iframe: 1, frame: 1, textarea: 1, style: 1, object: 1, canvas: 1 };
    var ADDRESSES = { src: 1, href: 1, background: 1, poster: 1, action: 1 };

    function escapeText(text) {
        return String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    }

    function absolute(value, base) {
        try {
            return new URL(value, base).href;
        } catch (e) {
            return value;
        }
    }

    // Style text without double quotes, so that it fits in a double-quoted attribute.
    function styleText(text) {
        if (!text)
            return '';
        text = text.replace(/</g, '\\3c ');
        return text.indexOf("'") < 0 ? text.replace(/"/g, "'") : text.replace(/"/g, '&quot;');
    }

    // url(...) values of a rule made absolute against the sheet they came from.
    function absoluteURLs(text, base) {
        return text.replace(/url\(\s*(["']?)([^"')]*)\1\s*\)/gi, function (all, quote, value) {
            if (!value || /^data:/i.test(value))
                return all;
            return "url('" + absolute(value, base) + "')";
        });
    }

    function attributesOf(element, doc) {
        var pieces = [];
        for (var i = 0; i < element.attributes.length; i++) {
            var attribute = element.attributes[i];
            var name = attribute.name;
            if (/^on/i.test(name) || name.indexOf('<') >= 0)
                continue;
            var value = attribute.value;
            if (name.toLowerCase() === 'style')
                continue;
            if (ADDRESSES[name.toLowerCase()] && value && !/^(data|javascript):/i.test(value))
                value = absolute(value, doc.baseURI);
            pieces.push(name + EQUALS + escapeText(value));
        }
        return pieces.join(ATTRIBUTE);
    }

    function command(fields) {
        return fields.join(DIV);
    }

    var iterator = {
        doc: document,
        parents: [],
        sheets: null,
        sheetIndex: 0,
        ruleIndex: 0,
        sheetBegun: false,
        stack: null,

        reset: function () {
            this.doc = document;
            this.parents = [];
            this.sheets = null;
            this.stack = null;
            return '';
        },

        documentTitle: function () { return this.doc.title || ''; },
        documentType: function () {
            var type = this.doc.doctype;
            if (!type)
                return '';
            var text = type.name;
            if (type.publicId)
                text += ' PUBLIC "' + type.publicId + '"';
            if (type.systemId)
                text += (type.publicId ? ' "' : ' SYSTEM "') + type.systemId + '"';
            return text;
        },
        documentURL: function () { return this.doc.URL || ''; },
        documentBaseURL: function () { return this.doc.baseURI || this.doc.URL || ''; },

        documentHead: function () {
            var parts = ['<meta charset="utf-8">'];
            var head = this.doc.head;
            if (!head)
                return parts[0];
            for (var node = head.firstElementChild; node; node = node.nextElementSibling) {
                var tag = node.localName;
                if (tag === 'title' || tag === 'base')
                    parts.push(node.outerHTML);
                else if (tag === 'meta' && !node.hasAttribute('charset') && !node.hasAttribute('http-equiv'))
                    parts.push(node.outerHTML);
            }
            return parts.join('\n');
        },

        beginStylesIteration: function () {
            this.sheets = [];
            var list = this.doc.styleSheets;
            for (var i = 0; i < list.length; i++) {
                if (!list[i].disabled)
                    this.sheets.push(list[i]);
            }
            this.sheetIndex = 0;
            this.ruleIndex = 0;
            this.sheetBegun = false;
            return this.sheets.length ? 'beginStylesIteration' : 'endStylesIteration';
        },

        nextPortionOfStyleRules: function (count) {
            if (!this.sheets)
                return '';
            var out = [];
            while (out.length < count) {
                var sheet = this.sheets[this.sheetIndex];
                if (!sheet) {
                    out.push('endStylesIteration');
                    this.sheets = null;
                    break;
                }
                var rules = null;
                try {
                    rules = sheet.cssRules;
                } catch (e) {
                    rules = null;
                }
                if (!this.sheetBegun) {
                    this.sheetBegun = true;
                    this.ruleIndex = 0;
                    var media = sheet.media && sheet.media.mediaText ? sheet.media.mediaText : '';
                    out.push(command(['beginStyleSheet:', escapeText(media), escapeText(sheet.href || ''),
                        rules ? 'yes' : 'no']));
                    continue;
                }
                if (rules && this.ruleIndex < rules.length) {
                    var base = sheet.href || this.doc.baseURI;
                    out.push(command(['beginStyleSheetRule:', absoluteURLs(rules[this.ruleIndex].cssText, base)
                        .replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')]));
                    this.ruleIndex++;
                    continue;
                }
                this.sheetIndex++;
                this.sheetBegun = false;
                if (this.sheetIndex < this.sheets.length)
                    out.push('endStyleSheet');
            }
            return out.join(OUTPUT);
        },

        beginElementsIteration: function () {
            var body = this.doc.body;
            if (!body) {
                this.stack = null;
                return 'endOfElementsIteration';
            }
            this.stack = [{ node: body, child: null, opened: false }];
            return 'beginOfElementsIteration';
        },

        nextPortionOfElements: function (count) {
            if (!this.stack)
                return '';
            var out = [];
            while (out.length < count) {
                var top = this.stack[this.stack.length - 1];
                if (!top) {
                    out.push('endOfElementsIteration');
                    this.stack = null;
                    break;
                }
                var node = top.node;
                if (!top.opened) {
                    top.opened = true;
                    out.push(command(['beginContainerElement:', node.tagName, attributesOf(node, this.doc),
                        styleText(node.getAttribute('style'))]));
                    top.child = node.firstChild;
                    continue;
                }
                var child = top.child;
                if (!child) {
                    this.stack.pop();
                    out.push(command(['endContainerElement:', node.tagName]));
                    continue;
                }
                top.child = child.nextSibling;
                if (child.nodeType === 3) {
                    if (child.data.length)
                        out.push(command(['singleElement:', '#text', '', '', escapeText(child.data)]));
                } else if (child.nodeType === 1) {
                    var tag = child.localName;
                    if (SKIPPED[tag])
                        continue;
                    if (SINGLE[tag]) {
                        var text = tag === 'textarea' ? child.value : (tag === 'style' ? child.textContent : '');
                        out.push(command(['singleElement:', child.tagName, attributesOf(child, this.doc),
                            styleText(child.getAttribute('style')), escapeText(text || '')]));
                    } else {
                        this.stack.push({ node: child, child: null, opened: false });
                    }
                }
            }
            return out.join(OUTPUT);
        },

        setCurrentDocument: function (id) {
            if (id === null) {
                if (this.parents.length)
                    this.doc = this.parents.pop();
                return '';
            }
            var frame = this.doc.getElementById(String(id));
            if (!frame || !/^i?frame$/i.test(frame.localName))
                return 'false';
            var inner = null;
            try {
                inner = frame.contentDocument;
            } catch (e) {
                inner = null;
            }
            if (!inner || !inner.documentElement)
                return 'false';
            this.parents.push(this.doc);
            this.doc = inner;
            return 'true';
        }
    };

    window.gGBWebPageIterator = iterator;
    return 'yes';
})();
